/*
 * Edits the fill lights and the adaptive options on a form seeded from the device's attributes.
 * Widgets report user edits to the form, and its `changed` signal leads to one render that brings
 * all the widgets in line with the form's values. The light list is the exception to plain value
 * updates: it is rebuilt only when the set of lights or the language changes. A change of the
 * app's configuration also renders, since it decides whether the advanced block is visible.
 */
#include "ui/device_home/panels/setting_pwm.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/number_input_slider.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/theme/divider.h"
#include "view_models/fill_lights.h"
#include "view_models/setting_pwm_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

using T = l10n::AppL10n;

bool advancedMode(AppServices& services)
{
    // An unset option counts as off, so the adaptive options stay hidden until the mode is
    // explicitly on.
    return services.config().state().advancedMode.value_or(false);
}

}  // namespace

SettingPwm::SettingPwm(WyDeviceBloc& device, AppServices& services, AfterSave afterSave, QWidget* parent)
    : QWidget(parent),
      _device(device),
      _services(services),
      _afterSave(std::move(afterSave)),
      _form(new SettingPwmForm(device.state().deviceAttribute, this))
{
    setObjectName(QStringLiteral("settingPwm"));
    QVBoxLayout* column = panelColumn(this);

    auto* lightRow = new QWidget(this);
    auto* lightLayout = new QHBoxLayout(lightRow);
    lightLayout->setContentsMargins(0, 8, 0, 8);
    auto* lightLabel = new QLabel(lightRow);
    lightLabel->setTextFormat(Qt::PlainText);
    l10n::liveText(lightLabel, &QLabel::setText, &T::pwmLight);
    _lightBox = new QComboBox(lightRow);
    _lightBox->setObjectName(QStringLiteral("lightBox"));
    _lightBox->setFixedWidth(kLightBoxWidth);
    lightLayout->addWidget(lightLabel, 1);
    lightLayout->addWidget(_lightBox);
    column->addWidget(lightRow);
    // QComboBox emits activated only for a choice by the user, so the index changes made while
    // filling and rendering never reach chooseLight(). The form gets the light number stored in
    // the row, not the row's index.
    connect(_lightBox, &QComboBox::activated, this,
            [this](int index) { _form->chooseLight(_lightBox->itemData(index).toInt()); });

    column->addWidget(new app::Divider(this));
    _brightness = new NumberInputSlider(&T::pwmBrightness, _form->values().brightness, 0, kMaxDutyCycle,
                                        [this](int duty) { _form->setBrightness(duty); }, this);
    _brightness->setObjectName(QStringLiteral("brightness"));
    _brightness->setContentsMargins(0, 8, 0, 8);
    column->addWidget(_brightness);

    _advanced = new QWidget(this);
    _advanced->setObjectName(QStringLiteral("adaptiveOptions"));
    auto* advanced = new QVBoxLayout(_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(0);
    advanced->addWidget(new app::Divider(_advanced));
    _irAuto = addSwitchRow(advanced, &T::pwmIrAuto, "irAutoSwitch", _advanced);
    _ae = addSwitchRow(advanced, &T::pwmAutoExposure, "aeSwitch", _advanced);
    _mute = addSwitchRow(advanced, &T::pwmIrAutoMute, "muteSwitch", _advanced);
    const SettingPwmValues& v = _form->values();
    // Both steppers span the full duty range; neither one's limits follow the other's value.
    _min = new CruiseStepper(&T::pwmIrAutoMin, 0, kMaxDutyCycle, v.irAutoMin, _advanced);
    _min->setObjectName(QStringLiteral("irAutoMin"));
    _max = new CruiseStepper(&T::pwmIrAutoMax, 0, kMaxDutyCycle, v.irAutoMax, _advanced);
    _max->setObjectName(QStringLiteral("irAutoMax"));
    advanced->addWidget(_min);
    advanced->addSpacing(8);
    advanced->addWidget(_max);
    column->addWidget(_advanced);
    column->addStretch(1);

    connect(_irAuto, &QCheckBox::toggled, _form, &SettingPwmForm::setIrAuto);
    connect(_ae, &QCheckBox::toggled, _form, &SettingPwmForm::setAe);
    connect(_mute, &QCheckBox::toggled, _form, &SettingPwmForm::setIrAutoMute);
    connect(_min, &CruiseStepper::valueEdited, _form, &SettingPwmForm::setIrAutoMin);
    connect(_max, &CruiseStepper::valueEdited, _form, &SettingPwmForm::setIrAutoMax);
    connect(_form, &SettingPwmForm::changed, this, &SettingPwm::_render);
    // The configuration outlives the panel; with `this` as the receiver, Qt drops the connection
    // when the panel is destroyed.
    connect(&services.config(), &app::AppConfigBloc::stateChanged, this, &SettingPwm::_render);
    // The rows hold finished strings rather than live texts, so a new language needs the list
    // built again.
    l10n::onLanguageChange(this, [this] { _fillLightBox(); });
    _fillLightBox();
    _render();
    launch(_form->load(services.instrument()), QStringLiteral("SettingPwm.load"));
}

void SettingPwm::_fillLightBox()
{
    // Clearing and adding rows moves the current index; the block keeps those passing states from
    // listeners.
    const QSignalBlocker quiet(_lightBox);
    const T& t = T::of();
    _lightBox->clear();
    // Row 0 is the entry for all lights, so light i of the form sits at row i + 1. _render()
    // counts on this offset.
    _lightBox->addItem(t.pwmApplyToAll(), kAllLights);
    for (const LightItem& light : _form->values().lights)
        _lightBox->addItem(t.pwmLight() + QString::number(light.lightNum), light.lightNum);
    // findData() gives -1 for a light that is not listed, which the maximum turns into row 0. With
    // lights 1 and 2 listed, a chosen 2 is found at row 2, while a chosen 5 shows the entry for
    // all lights; the form's own choice is not altered.
    _lightBox->setCurrentIndex(std::max(0, _lightBox->findData(_form->values().chosenLight)));
}

void SettingPwm::_render()
{
    const SettingPwmValues& v = _form->values();
    // Three lights should give four rows; any other count means the form's list has changed and
    // the box is filled again.
    if (_lightBox->count() != v.lights.size() + 1)
        _fillLightBox();
    else {
        for (int i = 0; i < v.lights.size(); ++i) {
            // An equal count can still hide other lights: if rows 1 to 3 hold 1, 2, 3 and the form
            // now has 1, 2, 4, row 3 differs and one refill replaces them all. When every number
            // matches, the list is left as it is, so a brightness edit does not rebuild it.
            if (_lightBox->itemData(i + 1).toInt() != v.lights[i].lightNum) {
                _fillLightBox();
                break;
            }
        }
    }
    {
        const QSignalBlocker quiet(_lightBox);
        // The selection is set even without a refill, because the chosen light can change while
        // the list stays the same.
        _lightBox->setCurrentIndex(std::max(0, _lightBox->findData(v.chosenLight)));
    }
    _brightness->setValue(v.brightness);
    // Hiding the block affects only the view: the form keeps its adaptive values, and the lines
    // below still update the hidden widgets.
    _advanced->setVisible(advancedMode(_services));
    setSwitch(_irAuto, v.irAuto);
    setSwitch(_ae, v.ae);
    setSwitch(_mute, v.irAutoMute);
    _min->setValue(v.irAutoMin);
    _max->setValue(v.irAutoMax);
    setConfirmEnabled(this, !_form->saving());
}

void SettingPwm::save()
{
    launch(awaitSave(this, _services.clock(), _form->save(_services.instrument(), _device), _afterSave),
           QStringLiteral("SettingPwm.save"));
}

PopupWrap* showSettingPwm(QWidget* anchor, WyDeviceBloc& device, AppServices& services, AfterSave afterSave)
{
    auto* panel = new SettingPwm(device, services, std::move(afterSave));
    return showPanel(anchor, panel, &T::pwmTitle, "settingPwmPopup", [panel] { panel->save(); });
}

}  // namespace client
