// The fake instrument's network, Wi-Fi, schedule and measuring calls.

#include "support/fake_instrument.h"

namespace support {

using client::Json;

// Handlers keep their state in the instrument's members, so a get call returns what the last set
// call stored. Those that affect measuring update that state first and then call follow() on
// _live, which may be null.
void FakeInstrument::_installCannedSettings()
{
    auto& h = _cannedHandlers;
    h.insert(QStringLiteral("getNetConfig"), [this](const RpcCall&) { return ok({{"config", netConfig}}); });
    h.insert(QStringLiteral("setNetConfig"), [this](const RpcCall& c) {
        // The parameters replace the stored configuration as a whole, so a key left out does not
        // survive from before. applyImmediately belongs to the call and is not stored, and the
        // five address keys are filled with null so that readers find them present.
        Json config = c.params;
        config.erase("applyImmediately");
        for (const char* key : {"address", "netmask", "gateway", "dns1", "dns2"}) {
            if (!config.contains(key))
                config[key] = nullptr;
        }
        netConfig = config;
        return ok({{"config", netConfig},
                   {"persisted", true},
                   {"applied", true},
                   {"routeUpdated", true},
                   {"dnsUpdated", true},
                   {"warnings", Json::array()}});
    });
    h.insert(QStringLiteral("getWifi"), [this](const RpcCall&) { return ok(wifi); });
    h.insert(QStringLiteral("setWifi"), [this](const RpcCall& c) {
        if (c.params.contains("wifi"))
            wifi["wifi"] = c.params["wifi"];
        // "wifi" is replaced whole, but "config" is merged per interface: a change to one key of
        // "wlan0" keeps its stored password. changes needs a name of its own because items()
        // refers to it during the loop.
        const Json changes = c.params.value("config", Json::object());
        for (const auto& [name, change] : changes.items())
            wifi["config"][name].update(change);
        return ok(wifi);
    });
    // Handlers capture this lambda by value, since the local is gone by the time they run.
    auto scheduleReply = [this] { return ok({{"schedule", schedule}, {"status", scheduleStatus}}); };
    h.insert(QStringLiteral("getMeasureSchedule"), [scheduleReply](const RpcCall&) { return scheduleReply(); });
    h.insert(QStringLiteral("setMeasureSchedule"), [this, scheduleReply](const RpcCall& c) {
        // A call without a schedule stores an empty object, yet still counts as configured, and
        // enabled as well, since a missing "enabled" reads as true.
        schedule = c.params.value("schedule", Json::object());
        scheduleStatus["configured"] = true;
        scheduleStatus["enabled"] = schedule.value("enabled", true);
        if (_live)
            _live->follow();
        return scheduleReply();
    });
    h.insert(QStringLiteral("clearMeasureSchedule"), [this, scheduleReply](const RpcCall&) {
        schedule = Json::object();
        scheduleStatus["configured"] = false;
        scheduleStatus["enabled"] = false;
        if (_live)
            _live->follow();
        return scheduleReply();
    });
    h.insert(QStringLiteral("startMeasurement"), [this](const RpcCall&) {
        measuringByHand = true;
        sharedAttributes["wyDeviceStatus"] = "1";  // measuring
        scheduleStatus["measuring"] = true;
        if (_live)
            _live->follow();
        return ok();
    });
    h.insert(QStringLiteral("wyStopMeasure"), [this](const RpcCall&) {
        // Stopping clears the manual flag; the stored schedule and its enabled state stay
        // untouched.
        measuringByHand = false;
        sharedAttributes["wyDeviceStatus"] = "2";  // idle
        scheduleStatus["measuring"] = false;
        if (_live)
            _live->follow();
        return ok();
    });
    h.insert(QStringLiteral("wake"), [this](const RpcCall&) { return ok({{"success", true}}); });
}

}  // namespace support
