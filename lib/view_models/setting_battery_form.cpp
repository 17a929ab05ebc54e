/*
 * Holds two battery switches and sends their difference from the device's known attributes to the
 * instrument. save copies the switches, builds an object of the changed keys and awaits the API
 * call; an accepted change is then posted to the bloc, so the known attributes follow. The saving
 * flag spans the request and turns a second save away as busy. The form or the bloc may be
 * destroyed during the wait, so each is checked before it is used again.
 */
#include "view_models/setting_battery_form.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"

#include <QPointer>

namespace client {

SettingBatteryForm::SettingBatteryForm(const std::optional<WyDeviceAttribute>& attribute, QObject* parent)
    : PanelForm(parent)
{
    // Without attributes the BatteryValues defaults stay: charging on, load cutoff off.
    if (attribute)
        _values = BatteryValues{attribute->batteryCharge, attribute->batteryLoadCutoff};
}

void SettingBatteryForm::setBatteryCharge(bool on)
{
    _set(_values.batteryCharge, on);
}

void SettingBatteryForm::setBatteryLoadCutoff(bool on)
{
    _set(_values.batteryLoadCutoff, on);
}

QCoro::Task<PanelOutcome> SettingBatteryForm::save(WyApiClient& api, WyDeviceBloc& device)
{
    if (saving())
        co_return PanelOutcome{PanelSave::busy, QString()};
    // A copy, since it is read again after the wait, when the bloc's state may have been replaced.
    const std::optional<WyDeviceAttribute> current = device.state().deviceAttribute;
    if (!current)
        co_return PanelOutcome{PanelSave::invalid, l10n::AppL10n::of().settingLinkToast()};
    // Switches moved during the request must not alter what is reported as saved, so both the
    // comparison and the update use this snapshot.
    const BatteryValues values = _values;
    Json changes = Json::object();
    if (values.batteryCharge != current->batteryCharge)
        changes["batteryCharge"] = values.batteryCharge;
    if (values.batteryLoadCutoff != current->batteryLoadCutoff)
        changes["batteryLoadCutoff"] = values.batteryLoadCutoff;
    if (changes.empty())
        co_return PanelOutcome{PanelSave::unchanged, QString()};

    const LifeGuard guard(this);
    const QPointer<WyDeviceBloc> holder(&device);
    _setSaving(true);
    PanelSave result = PanelSave::failed;
    try {
        const bool accepted = co_await api.saveDeviceAttributes(std::move(changes));
        // With the form gone the result is failed even if the instrument accepted the change.
        if (!guard)
            co_return PanelOutcome{PanelSave::failed, QString()};
        if (accepted) {
            result = PanelSave::saved;
            WyDeviceAttribute updated = *current;
            updated.batteryCharge = values.batteryCharge;
            updated.batteryLoadCutoff = values.batteryLoadCutoff;
            if (holder)
                holder->add(UpdateDeviceAttributes{std::move(updated)});
        }
    } catch (const Cancelled&) {
        // Cancellation goes on to the caller and is not logged as a failed save.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("设置电池管理失败：") + describeError(e));
        result = PanelSave::failed;
    }
    if (guard)
        _setSaving(false);
    co_return PanelOutcome{result, QString()};
}

}  // namespace client
