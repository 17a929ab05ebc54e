/*
 * Builds a small menu of two or three buttons and opens it in a modal overlay placed under the
 * anchor. Each button carries a callback that opens one panel; a click closes the overlay first
 * and then runs the callback over the host. Host and anchor are held weakly, since either may be
 * destroyed while the menu is open.
 */
#include "ui/target_manager/widgets/target_settings_menu.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/modal_overlay.h"
#include "ui/device_home/panels/setting_camera.h"
#include "ui/device_home/panels/setting_pwm.h"
#include "ui/device_home/panels/setting_watermark.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

QFrame* showTargetSettingsMenu(QWidget* host, QWidget* anchor, DeviceScope scope, TargetSettingsMenu menu)
{
    using Menu = TargetSettingsMenu;
    const auto& t = l10n::AppL10n::of();
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("targetSettingsMenu"));
    frame->setStyleSheet(QStringLiteral("#targetSettingsMenu { background: palette(base); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(frame);
    // Half the padding above and half below, 6 each, add up to the 12 that the fixed height
    // includes.
    column->setContentsMargins(0, Menu::kPadding / 2, 0, Menu::kPadding / 2);
    column->setSpacing(0);
    QPointer<QWidget> self(host);
    auto addEntry = [&](const QString& text, const char* name, std::function<void(QWidget*)> open) {
        auto* entry = new QPushButton(text, frame);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setFlat(true);
        entry->setFixedHeight(Menu::kEntryHeight);
        column->addWidget(entry);
        QObject::connect(entry, &QPushButton::clicked, frame, [frame, self, open = std::move(open)] {
            const std::function<void(QWidget*)> chosen = open;
            if (ModalOverlay* overlay = ModalOverlay::holding(frame))
                overlay->close();
            // Checked after the overlay has closed, right before use; without a host no panel
            // opens.
            if (self)
                chosen(self);
        });
    };
    // The callbacks keep plain pointers, so the device bloc and the services must outlive the open
    // menu.
    WyDeviceBloc* device = &scope.device;
    AppServices* services = &scope.services;
    addEntry(t.m7mLightSettings(), "menuLight", [device, services, after = menu.afterLight](QWidget* at) {
        showSettingPwm(at, *device, *services, after);
    });
    const int camera = static_cast<int>(menu.cameraId);
    addEntry(t.m7mVisionSensorSettings(), "menuCamera", [services, camera, after = menu.afterCamera](QWidget* at) {
        showSettingCamera(at, *services, camera, after);
    });
    if (menu.watermark)
        addEntry(t.m7mWatermarkSettings(), "menuWatermark",
                 [device, services, after = menu.afterWatermark](QWidget* at) {
                     showSettingWatermark(at, *device, *services, after);
                 });
    // Must match the number of addEntry calls above: three entries give 52 * 3 + 12 = 168 pixels,
    // two give 116.
    const int entries = menu.watermark ? 3 : 2;
    frame->setFixedSize(Menu::kWidth, Menu::kEntryHeight * entries + Menu::kPadding);
    QPointer<QWidget> below(anchor);
    ModalOverlay::open(
        host, frame,
        [below](const QSize& area, QWidget* content) {
            // Without an anchor the menu goes to the top left corner.
            QPoint at(0, 0);
            if (below)
                at = below->mapTo(below->window(), QPoint(0, below->height()));
            // Keeps the menu inside the area: at a width of 400 the largest x is 400 - 248 = 152,
            // so an anchor at 300 gives 152. The inner max holds the upper bound at 0 when the
            // area is narrower than the menu, as std::clamp needs bounds in order.
            const int x = std::clamp(at.x(), 0, std::max(0, area.width() - content->width()));
            const int y = std::clamp(at.y(), 0, std::max(0, area.height() - content->height()));
            return QRect(QPoint(x, y), content->size());
        },
        true);
    return frame;
}

}  // namespace client
