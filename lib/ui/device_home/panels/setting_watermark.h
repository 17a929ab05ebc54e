#pragma once

// "Watermark Settings": the centre panel that switches what the instrument draws
// into its pictures (vision sensor id, regions, time stamp). Confirm always sends
// all three.
//
//   showSettingWatermark(anchor, device, services, [] { /* after a save, panel closed */ });

#include "ui/device_home/panels/panel_parts.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;

namespace client {

class AppServices;
class PopupWrap;
class SettingWatermarkForm;
class WyDeviceBloc;

class SettingWatermark final : public QWidget {
    Q_OBJECT
public:
    SettingWatermark(WyDeviceBloc& device, AppServices& services, AfterSave afterSave, QWidget* parent = nullptr);

    void save();

    [[nodiscard]] SettingWatermarkForm& form() const { return *_form; }
    [[nodiscard]] QCheckBox* cameraIdSwitch() const { return _cameraId; }
    [[nodiscard]] QCheckBox* roiSwitch() const { return _roi; }
    [[nodiscard]] QCheckBox* timestampSwitch() const { return _timestamp; }

private:
    void _render();

    WyDeviceBloc& _device;
    AppServices& _services;
    AfterSave _afterSave;
    SettingWatermarkForm* _form;
    QCheckBox* _cameraId;
    QCheckBox* _roi;
    QCheckBox* _timestamp;
};

PopupWrap* showSettingWatermark(QWidget* anchor, WyDeviceBloc& device, AppServices& services, AfterSave afterSave);

}  // namespace client
