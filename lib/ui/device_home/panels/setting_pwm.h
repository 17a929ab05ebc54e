#pragma once

// "Light": the centre panel in which the user sets the infrared fill lights'
// brightness, one light or all at once, and in advanced mode the instrument's
// adaptive infrared options. It lists the model's lights at once and the
// instrument's when getInfraRedPWM answers, works on its own copy
// (SettingPwmForm), and sends nothing before Confirm.
//
//   showSettingPwm(anchor, device, services, [] { /* after a save, panel closed */ });

#include "ui/device_home/panels/panel_parts.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;

namespace client {

class AppServices;
class CruiseStepper;
class NumberInputSlider;
class PopupWrap;
class SettingPwmForm;
class WyDeviceBloc;

class SettingPwm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLightBoxWidth = 200;

    // `device` and `services` outlive the panel; `afterSave` may be empty.
    SettingPwm(WyDeviceBloc& device, AppServices& services, AfterSave afterSave = {}, QWidget* parent = nullptr);

    // Runs the save, as Confirm does.
    void save();

    [[nodiscard]] SettingPwmForm& form() const { return *_form; }
    [[nodiscard]] QComboBox* lightBox() const { return _lightBox; }
    [[nodiscard]] NumberInputSlider* brightness() const { return _brightness; }
    // Shown only in advanced mode.
    [[nodiscard]] QWidget* advancedOptions() const { return _advanced; }
    [[nodiscard]] QCheckBox* irAutoSwitch() const { return _irAuto; }
    [[nodiscard]] QCheckBox* aeSwitch() const { return _ae; }
    [[nodiscard]] QCheckBox* muteSwitch() const { return _mute; }
    [[nodiscard]] CruiseStepper* minimum() const { return _min; }
    [[nodiscard]] CruiseStepper* maximum() const { return _max; }

private:
    void _render();
    void _fillLightBox();

    WyDeviceBloc& _device;
    AppServices& _services;
    AfterSave _afterSave;
    SettingPwmForm* _form;
    QComboBox* _lightBox;
    NumberInputSlider* _brightness;
    QWidget* _advanced;
    QCheckBox* _irAuto;
    QCheckBox* _ae;
    QCheckBox* _mute;
    CruiseStepper* _min;
    CruiseStepper* _max;
};

PopupWrap* showSettingPwm(QWidget* anchor, WyDeviceBloc& device, AppServices& services, AfterSave afterSave = {});

}  // namespace client
