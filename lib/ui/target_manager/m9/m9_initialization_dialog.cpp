/*
 * Adds an exposure card to the common initialization form, seeds the state that keeps the inputs,
 * and asks for a picture after an accepted start. Edits of the exposure field go straight into the
 * screen's state, so a dialog opened later with the same state begins with the last text. `open`
 * places the dialog in a modal overlay, which gets its geometry from `dialogSize`.
 */
#include "ui/target_manager/m9/m9_initialization_dialog.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/widgets/setting_card.h"
#include "view_models/target_manager/initialization_state.h"

#include <QCheckBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRectF>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

const QColor kExposureAccent(0xfa, 0x8c, 0x16);
const QString kDefaultExposureThreshold = QStringLiteral("225");

constexpr qreal kWidthShare = 0.92;
constexpr qreal kHeightShare = 0.86;
constexpr qreal kMaxWidth = 800;
constexpr qreal kMaxHeight = 1200;

}  // namespace

InitializationState* M9InitializationDialog::createState(QObject* screen)
{
    auto* state = new InitializationState(screen);
    state->values.exposureThreshold = kDefaultExposureThreshold;
    return state;
}

M9InitializationDialog::M9InitializationDialog(DeviceScope scope, Inputs inputs, QWidget* parent)
    : InitializationDialog(scope.services, scope.targets, std::move(inputs),
                           {QStringLiteral("m9"), l10n::AppL10n::of().m9iGainX(), l10n::AppL10n::of().m9iGainY(),
                            false},
                           parent),
      _device(&scope.device)
{
    // The base constructor runs before `_levels` and `_exposure` exist, so the card is built from
    // this body, through a callback that may fill them.
    build([this](QWidget* body) { return _buildExposureCard(body); });
}

QSizeF M9InitializationDialog::dialogSize(QSizeF window)
{
    // A 1000 × 800 window gives min(920, 800) by min(688, 1200), so 800 × 688.
    return {std::min(kWidthShare * window.width(), kMaxWidth), std::min(kHeightShare * window.height(), kMaxHeight)};
}

M9InitializationDialog* M9InitializationDialog::open(DeviceScope scope, Inputs inputs)
{
    // Read before `inputs` is moved into the dialog; its members are not to be relied on after
    // that.
    QWidget* anchor = inputs.screen;
    auto* dialog = new M9InitializationDialog(scope, std::move(inputs));
    ModalOverlay::open(
        anchor, dialog,
        [](const QSize& area, QWidget*) {
            const QSizeF size = dialogSize(QSizeF(area));
            // An 800 × 688 dialog in a 1000 × 800 area lands at x = 100, y = 56.
            return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
                .toRect();
        },
        true);
    return dialog;
}

QWidget* M9InitializationDialog::_buildExposureCard(QWidget* body)
{
    const auto& t = l10n::AppL10n::of();
    InitializationState* kept = state();
    QVBoxLayout* column = nullptr;
    QWidget* content = settingCardContent(body, column);
    auto* levels = new QHBoxLayout;
    for (const QString& label : {t.m9iLow(), t.m9iMiddle(), t.m9iHigh()}) {
        auto* box = new QCheckBox(label, content);
        box->setEnabled(false);
        levels->addWidget(box);
        _levels.append(box);
    }
    levels->addStretch(1);
    column->addLayout(levels);
    // A kept text wins even when the user emptied the field; the default is for a missing state or
    // a value never set.
    _exposure = new QLineEdit(kept && kept->values.exposureThreshold ? *kept->values.exposureThreshold
                                                                     : kDefaultExposureThreshold,
                              content);
    _exposure->setObjectName(QStringLiteral("m9iExposure"));
    _exposure->setPlaceholderText(t.m9iExposureHint());
    addSettingRow(column, glyphLabel(Glyph::bulb, 16, kExposureAccent, content), t.m9iExposureThreshold(), _exposure);
    // Connected after the field has its first text, so building the card writes nothing to the
    // state.
    connect(_exposure, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (InitializationState* kept = state())
            kept->values.exposureThreshold = text;
    });
    return buildSettingCard(content, kExposureAccent, glyphLabel(Glyph::bulb, 16, kExposureAccent, nullptr),
                            t.m9iExposureSettings());
}

qint64 M9InitializationDialog::initCamera() const
{
    // Falls back to camera 0 once the device holder is gone.
    return _device ? _device->state().selectedCameraId : 0;
}

std::function<void()> M9InitializationDialog::afterAccepted(qint64 camera)
{
    // The timer hangs on the RPC client: it never touches the screen or the dialog.
    WyApiClient& api = services().instrument();
    Clock& clock = services().clock();
    // The camera is copied, so a later change of selection does not redirect the picture; both
    // references must outlive the returned function.
    return [&api, &clock, camera] {
        t8l::requestPicturesLater(api, clock, kPictureDelayMs, QList<int>{static_cast<int>(camera)});
    };
}

}  // namespace client
