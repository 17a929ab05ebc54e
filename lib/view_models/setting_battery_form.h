#pragma once

// The battery panel's form, widget-free: whether the instrument may charge its
// battery and whether the battery load is cut off. Only the changed keys are sent,
// compared with the holder's attribute set at Confirm. UI thread only.

#include "model/wy_device_attribute.h"
#include "view_models/panel_form.h"
#include "view_models/panel_save.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

struct BatteryValues final {
    bool batteryCharge = true;
    bool batteryLoadCutoff = false;

    bool operator==(const BatteryValues&) const = default;
};

class SettingBatteryForm final : public PanelForm {
    Q_OBJECT
public:
    // `attribute` is the holder's set when the panel opens (null before one is loaded).
    explicit SettingBatteryForm(const std::optional<WyDeviceAttribute>& attribute, QObject* parent = nullptr);

    [[nodiscard]] const BatteryValues& values() const { return _values; }

    // Each emits changed().
    void setBatteryCharge(bool on);
    void setBatteryLoadCutoff(bool on);

    // Without an attribute set in the holder: invalid with the connection message.
    // Nothing changed: unchanged, nothing sent. Else wySetAttributes with the changed
    // keys; on success the holder's set takes both values. A reply after this form
    // is gone changes nothing.
    [[nodiscard]] QCoro::Task<PanelOutcome> save(WyApiClient& api, WyDeviceBloc& device);

private:
    BatteryValues _values;
};

}  // namespace client
