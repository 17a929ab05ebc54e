#pragma once

// The light, camera and watermark panels the M7 manager's settings menu opens, as
// centre pop-ups. Until the instrument settings panels exist they are stand-ins
// whose Confirm counts as a successful save. Like the real panels, each closes
// itself after a successful save and only then calls `afterSave`; a cancelled panel
// calls nothing.

#include <QtGlobal>

#include <functional>

class QWidget;

namespace client {

class PopupWrap;
class WyDeviceBloc;

using AfterSave = std::function<void()>;

PopupWrap* openLightSetting(QWidget* anchor, WyDeviceBloc& device, AfterSave afterSave);
PopupWrap* openCameraSetting(QWidget* anchor, WyDeviceBloc& device, qint64 cameraId, AfterSave afterSave);
PopupWrap* openWatermarkSetting(QWidget* anchor, WyDeviceBloc& device, AfterSave afterSave);

}  // namespace client
