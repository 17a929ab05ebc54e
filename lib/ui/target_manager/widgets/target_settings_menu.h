#pragma once

// The settings popover of the target managers, under their "Setting" button:
// "Light Settings", "Vision Sensor Settings" and, in advanced mode, "Watermark
// Settings", each closing the menu and opening its panel; 248 wide, 52 per entry
// plus 12. What follows a panel's save is the opener's.

#include "ui/device_home/device_scope.h"

#include <QtGlobal>

#include <functional>

class QFrame;
class QWidget;

namespace client {

struct TargetSettingsMenu {
    static constexpr int kWidth = 248;
    static constexpr int kEntryHeight = 52;
    static constexpr int kPadding = 12;

    bool watermark = false;  // advanced mode
    qint64 cameraId = 0;     // the camera panel's, chosen when the menu opens
    std::function<void()> afterLight;
    std::function<void()> afterCamera;
    std::function<void()> afterWatermark;
};

// Over `host`'s window, below `anchor`; the panels open over `host`, which may be gone
// by the time an entry is tapped.
QFrame* showTargetSettingsMenu(QWidget* host, QWidget* anchor, DeviceScope scope, TargetSettingsMenu menu);

}  // namespace client
