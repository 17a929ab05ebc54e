/*
 * Edits one camera's exposure and gain through a form that the panel owns. The constructor builds
 * the stepper and the gain tags, renders the start values and then launches the read; from there
 * each `changed` signal of the form renders again. Confirm follows the form's canSave(), and
 * saving goes through the shared awaitSave() path.
 */
#include "ui/device_home/panels/setting_camera.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/flow_layout.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "view_models/setting_camera_form.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kTagSpacing = 8;

}  // namespace

SettingCamera::SettingCamera(int cameraId, AppServices& services, AfterSave afterSave, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _afterSave(std::move(afterSave)),
      _form(new SettingCameraForm(cameraId, this))
{
    setObjectName(QStringLiteral("settingCamera"));
    QVBoxLayout* column = panelColumn(this);
    _exposure = new CruiseStepper(&T::cameraExposure, 0, kExposureInputMax, _form->exposureMs(), this);
    _exposure->setObjectName(QStringLiteral("exposure"));
    _exposure->setContentsMargins(0, 8, 0, 8);
    column->addWidget(_exposure);
    connect(_exposure, &CruiseStepper::valueEdited, _form, &SettingCameraForm::setExposureMs);

    auto* gainLabel = new QLabel(this);
    gainLabel->setTextFormat(Qt::PlainText);
    l10n::liveText(gainLabel, &QLabel::setText, &T::cameraGain);
    column->addWidget(gainLabel);
    auto* tags = new QWidget(this);
    auto* flow = new FlowLayout(tags, kTagSpacing);
    // Tags are appended in the order of kGainSteps, and _render() relies on it: tag i stands for
    // step i.
    for (const GainStep& step : kGainSteps) {
        auto* tag = new QPushButton(QString::fromLatin1(step.label), tags);
        tag->setObjectName(QStringLiteral("gainTag"));
        tag->setCheckable(true);
        tag->setCursor(Qt::PointingHandCursor);
        flow->addWidget(tag);
        _tags.append(tag);
        // Tapping the selected tag leaves it selected.
        connect(tag, &QPushButton::clicked, this, [this, value = step.value] {
            _form->setGain(value);
            // The click itself has already flipped the checkable button, and choosing the same
            // gain again need not make the form signal a change, so the render is called directly
            // to restore the check.
            _render();
        });
    }
    column->addSpacing(6);
    column->addWidget(tags);
    column->addStretch(1);

    connect(_form, &SettingCameraForm::changed, this, &SettingCamera::_render);
    _render();
    // The load starts last, when the widgets and the `changed` connection are ready to show its
    // result.
    launch(_load(), QStringLiteral("SettingCamera.load"));
}

void SettingCamera::_render()
{
    // The stepper is written only when the form's exposure differs from the one last shown. After
    // an edit to 20 the render stores 20, and a later gain tap finds 20 again and leaves the
    // stepper alone. The start value of -1 lets the first render write any exposure from 0 up.
    if (_form->exposureMs() != _shownExposure) {
        _shownExposure = _form->exposureMs();
        _exposure->setValue(_shownExposure);
    }
    for (int i = 0; i < _tags.size(); ++i) {
        const QSignalBlocker quiet(_tags[i]);
        // Exactly the tags whose step equals the form's gain are checked; a gain outside the table
        // leaves them all unchecked.
        _tags[i]->setChecked(kGainSteps[static_cast<size_t>(i)].value == _form->gain());
    }
    setConfirmEnabled(this, _form->canSave());
}

QCoro::Task<> SettingCamera::_load()
{
    // The panel can close while the read is awaited, so the guard is tested before `this` is used
    // again for the toast.
    const LifeGuard guard(this);
    Clock& clock = _services.clock();
    auto loading = _form->load(_services.instrument());
    const bool loaded = co_await std::move(loading);
    if (guard && !loaded)
        showToast(this, T::of().operationFailed(), clock, ToastKind::failure);
}

void SettingCamera::save()
{
    // `_afterSave` is copied into the task, because the member is destroyed with the panel while
    // the callback runs after the close.
    launch(awaitSave(this, _services.clock(), _form->save(_services.instrument()), _afterSave),
           QStringLiteral("SettingCamera.save"));
}

PopupWrap* showSettingCamera(QWidget* anchor, AppServices& services, int cameraId, AfterSave afterSave)
{
    auto* panel = new SettingCamera(cameraId, services, std::move(afterSave));
    PopupWrap* popup = showPanel(anchor, panel, &T::cameraTitle, "settingCameraPopup", [panel] { panel->save(); });
    // The button row exists only now that the panel is inside the pop-up.
    setConfirmEnabled(panel, panel->form().canSave());
    return popup;
}

}  // namespace client
