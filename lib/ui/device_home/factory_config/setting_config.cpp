/*
 * Ties a model menu to its form in a single row. A pick in the menu goes to the form, and each
 * change of the form comes back through _render, which sets the menu and the pop-up's Confirm
 * button, so the panel keeps no chosen model of its own. Two coroutines run the form's read and
 * write and turn the outcome into toasts; both may end after the panel has gone, so they check a
 * LifeGuard after the wait.
 */
#include "ui/device_home/factory_config/setting_config.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "view_models/setting_config_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kMargin = 16;

}  // namespace

SettingConfig::SettingConfig(WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent)
    : QWidget(parent), _clock(clock), _form(new SettingConfigForm(device, api, this))
{
    setObjectName(QStringLiteral("settingConfig"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(kMargin, 12, kMargin, 12);
    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    l10n::liveText(title, &QLabel::setText, &T::configDeviceModel);
    line->addWidget(title);
    line->addStretch(1);

    _models = new QComboBox(this);
    _models->setObjectName(QStringLiteral("modelMenu"));
    _models->setFixedWidth(kMenuWidth);
    _models->setMaxVisibleItems(15);
    for (const DeviceSpec& spec : DeviceSpec::all())
        _models->addItem(spec.label, spec.model);
    l10n::liveText(_models, &QComboBox::setPlaceholderText, &T::configSelectModel);
    line->addWidget(_models, 0, Qt::AlignRight | Qt::AlignVCenter);

    // activated comes only from a user's pick, not from the setCurrentIndex in _render, so a
    // redraw can't choose a model.
    connect(_models, &QComboBox::activated, _form, &SettingConfigForm::choose);
    connect(_form, &SettingConfigForm::changed, this, &SettingConfig::_render);
    _render();
    launch(_fetchInitialData(), QStringLiteral("SettingConfig.fetch"));
}

void SettingConfig::_render()
{
    {
        const QSignalBlocker quiet(_models);
        _models->setCurrentIndex(_form->chosenIndex());
    }
    _models->setEnabled(!_form->busy());
    setConfirmEnabled(this, _form->canConfirm());
}

void SettingConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pop-up's Confirm exists only once the panel sits in it.
    _render();
}

void SettingConfig::confirm()
{
    // Asked again here because confirm() is public and can be called without the button.
    if (!_form->canConfirm())
        return;
    launch(_confirm(), QStringLiteral("SettingConfig.confirm"));
}

QCoro::Task<> SettingConfig::_fetchInitialData()
{
    const LifeGuard guard(this);
    const ProfileRead read = co_await _form->fetch();
    // The guard is tested first: with the panel gone, neither this nor _clock may be touched.
    // Results other than failed bring no message.
    if (guard && read == ProfileRead::failed)
        showToast(this, T::of().configReadFailed(), _clock, ToastKind::failure);
}

QCoro::Task<> SettingConfig::_confirm()
{
    const LifeGuard guard(this);
    const bool written = co_await _form->write();
    if (!guard)
        co_return;
    const T& t = T::of();
    if (written)
        showToast(this, t.operationSuccessful(), _clock, ToastKind::success);
    else
        showToast(this, t.operationFailed(), _clock, ToastKind::failure);
    // Comes last because the toast is placed through this panel, which belongs to the pop-up being
    // closed.
    closePopup(this);
}

PopupWrap* showSettingConfig(QWidget* anchor, WyDeviceBloc& device, AppServices& services)
{
    // The Confirm callback holds a bare pointer to the panel, so the panel has to live as long as
    // the pop-up can call it.
    auto* panel = new SettingConfig(device, services.instrument(), services.clock());
    auto* popup =
        new PopupWrap(T::of().settingFactoryConfig(), panel, SettingConfig::kWidth, [panel] { panel->confirm(); });
    popup->setObjectName(QStringLiteral("settingConfigPopup"));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &T::settingFactoryConfig);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
