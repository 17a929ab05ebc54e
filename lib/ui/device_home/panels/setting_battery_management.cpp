/*
 * Shows two switches over a form that starts from the device's current attributes. A tap goes to
 * the form, whose `changed` signal runs the render, and the render writes the form's values back
 * to the switches without signals, so the loop ends there. The form is the one source of what is
 * shown and saved.
 */
#include "ui/device_home/panels/setting_battery_management.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/theme/divider.h"
#include "view_models/setting_battery_form.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;

}  // namespace

SettingBatteryManagement::SettingBatteryManagement(WyDeviceBloc& device, AppServices& services, QWidget* parent)
    : QWidget(parent), _device(device), _services(services), _form(new SettingBatteryForm(device.state().deviceAttribute, this))
{
    setObjectName(QStringLiteral("settingBatteryManagement"));
    QVBoxLayout* column = panelColumn(this);
    _charge = addSwitchRow(column, &T::batteryCharge, "chargeSwitch", this);
    column->addWidget(new app::Divider(this));
    _cutoff = addSwitchRow(column, &T::batteryLoadCutoff, "cutoffSwitch", this);
    column->addStretch(1);
    connect(_charge, &QCheckBox::toggled, _form, &SettingBatteryForm::setBatteryCharge);
    connect(_cutoff, &QCheckBox::toggled, _form, &SettingBatteryForm::setBatteryLoadCutoff);
    connect(_form, &SettingBatteryForm::changed, this, &SettingBatteryManagement::_render);
    _render();
}

void SettingBatteryManagement::_render()
{
    const BatteryValues& v = _form->values();
    setSwitch(_charge, v.batteryCharge);
    setSwitch(_cutoff, v.batteryLoadCutoff);
    // Confirm is off while a save runs, which keeps a second tap from starting another.
    setConfirmEnabled(this, !_form->saving());
}

void SettingBatteryManagement::save()
{
    // The empty callback is allowed: finishSave() tests it before the call, so a successful save
    // ends with the close.
    launch(awaitSave(this, _services.clock(), _form->save(_services.instrument(), _device), {}),
           QStringLiteral("SettingBatteryManagement.save"));
}

PopupWrap* showSettingBatteryManagement(QWidget* anchor, WyDeviceBloc& device, AppServices& services)
{
    // Confirm holds a bare pointer to the panel, so the callback must not be run after the panel
    // is destroyed.
    auto* panel = new SettingBatteryManagement(device, services);
    return showPanel(anchor, panel, &T::settingBatteryManagement, "settingBatteryPopup", [panel] { panel->save(); });
}

}  // namespace client
