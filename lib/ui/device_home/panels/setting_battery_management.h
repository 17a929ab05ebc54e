#pragma once

// "Battery Management": the centre panel that switches whether the instrument may
// charge its battery and whether the battery load is cut off. Confirm sends only the
// changed switches; with nothing changed it just closes.
//
//   showSettingBatteryManagement(anchor, device, services);

#include "ui/device_home/panels/panel_parts.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;

namespace client {

class AppServices;
class PopupWrap;
class SettingBatteryForm;
class WyDeviceBloc;

class SettingBatteryManagement final : public QWidget {
    Q_OBJECT
public:
    SettingBatteryManagement(WyDeviceBloc& device, AppServices& services, QWidget* parent = nullptr);

    void save();

    [[nodiscard]] SettingBatteryForm& form() const { return *_form; }
    [[nodiscard]] QCheckBox* chargeSwitch() const { return _charge; }
    [[nodiscard]] QCheckBox* cutoffSwitch() const { return _cutoff; }

private:
    void _render();

    WyDeviceBloc& _device;
    AppServices& _services;
    SettingBatteryForm* _form;
    QCheckBox* _charge;
    QCheckBox* _cutoff;
};

PopupWrap* showSettingBatteryManagement(QWidget* anchor, WyDeviceBloc& device, AppServices& services);

}  // namespace client
