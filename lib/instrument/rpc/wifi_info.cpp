/*
 * Carries Wi-Fi state and settings between JSON, C++ values, log text and hashes. Reading starts
 * at WifiInfo and descends through the per-interface structs, whose wlan0 and wlan1 go through one
 * shared optional reader; SetWifiParams is built in code and only written. Unset members follow
 * two conventions: status JSON keeps an interface's key with a null value, while configuration
 * JSON drops the key, so a change names just what it changes. Text forms nest the same way as the
 * JSON but leave the password out, whereas hashes include it because equality does.
 */
#include "instrument/rpc/wifi_info.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

// Unset gives 0; set gives the value's hash, with 1 as the seed rather than as hashed data. This
// keeps an unset interface distinct in practice from one that is set but holds defaults.
template <typename T>
size_t optHash(const std::optional<T>& v)
{
    return v ? qHashMulti(1, *v) : 0;
}

template <typename T>
QString optForm(const std::optional<T>& v)
{
    return v ? v->toString() : QStringLiteral("null");
}

// A null pointer from the lookup becomes an unset optional, while an error inside T::fromJson
// passes on to the caller. An object that is present but empty still counts as set: {"wlan0": {}}
// read as SetWifiConfig gives a wlan0 with no member set, and toJson writes it back as {}.
template <typename T>
std::optional<T> readOptValue(const Json& json, std::string_view key)
{
    const Json* member = json::readObjectOpt(json, key);
    return member ? std::optional<T>(T::fromJson(*member)) : std::nullopt;
}

}  // namespace

// The three flags are read as required members and the two addresses as optional ones, so an
// interface that has no address yet can still be read.
WifiStatus WifiStatus::fromJson(const Json& json)
{
    json::expectObject(json, "Wi-Fi status");
    WifiStatus s;
    s.present = json::read<bool>(json, "present");
    s.up = json::read<bool>(json, "up");
    s.ipAddress = json::readOpt<QString>(json, "ipAddress");
    s.macAddress = json::readOpt<QString>(json, "macAddress");
    s.defaultRoute = json::read<bool>(json, "defaultRoute");
    return s;
}

Json WifiStatus::toJson() const
{
    Json j = Json::object();
    j["present"] = present;
    j["up"] = up;
    j["ipAddress"] = value_json::nullable(ipAddress);
    j["macAddress"] = value_json::nullable(macAddress);
    j["defaultRoute"] = defaultRoute;
    return j;
}

QString WifiStatus::toString() const
{
    return TextForm(QStringLiteral("WifiStatus"))
        .add("present", present)
        .add("up", up)
        .add("ipAddress", ipAddress)
        .add("macAddress", macAddress)
        .add("defaultRoute", defaultRoute)
        .text();
}

WifiStatusByInterface WifiStatusByInterface::fromJson(const Json& json)
{
    json::expectObject(json, "Wi-Fi status by interface");
    // The initializers follow the declaration order wlan0, wlan1. Both have the same type, so
    // swapping them or the members would still compile and silently exchange the interfaces.
    return {readOptValue<WifiStatus>(json, "wlan0"), readOptValue<WifiStatus>(json, "wlan1")};
}

Json WifiStatusByInterface::toJson() const
{
    Json j = Json::object();
    j["wlan0"] = wlan0 ? wlan0->toJson() : Json();
    j["wlan1"] = wlan1 ? wlan1->toJson() : Json();
    return j;
}

QString WifiStatusByInterface::toString() const
{
    return TextForm(QStringLiteral("WifiStatusByInterface")).add("wlan0", optForm(wlan0)).add("wlan1", optForm(wlan1)).text();
}

WifiConfig WifiConfig::fromJson(const Json& json)
{
    json::expectObject(json, "Wi-Fi configuration");
    // Positional as well: ssid and password are both optional strings, and exchanging them would
    // put the password where toString prints the network name.
    return {json::readOpt<bool>(json, "enabled"), json::readOpt<QString>(json, "ssid"),
            json::readOpt<QString>(json, "password")};
}

Json WifiConfig::toJson() const
{
    Json j = Json::object();
    // The test is whether a value is set, not whether it is true: enabled = false is written as
    // {"enabled": false}, and an unset one leaves no key.
    if (enabled)
        j["enabled"] = *enabled;
    if (ssid)
        j["ssid"] = str(*ssid);
    if (password)
        j["password"] = str(*password);
    return j;
}

// SetWifiConfig, WifiInfo and SetWifiParams embed this text, so a member added here shows up in
// theirs too.
QString WifiConfig::toString() const
{
    return TextForm(QStringLiteral("WifiConfig")).add("enabled", enabled).add("ssid", ssid).text();
}

SetWifiConfig SetWifiConfig::fromJson(const Json& json)
{
    json::expectObject(json, "Wi-Fi configuration by interface");
    return {readOptValue<WifiConfig>(json, "wlan0"), readOptValue<WifiConfig>(json, "wlan1")};
}

Json SetWifiConfig::toJson() const
{
    Json j = Json::object();
    if (wlan0)
        j["wlan0"] = wlan0->toJson();
    if (wlan1)
        j["wlan1"] = wlan1->toJson();
    return j;
}

QString SetWifiConfig::toString() const
{
    return TextForm(QStringLiteral("SetWifiConfig")).add("wlan0", optForm(wlan0)).add("wlan1", optForm(wlan1)).text();
}

WifiInfo WifiInfo::fromJson(const Json& json)
{
    json::expectObject(json, "Wi-Fi information");
    WifiInfo w;
    w.wifi = json::read<bool>(json, "wifi");
    // Both objects are required here, unlike the interfaces inside them, which may each be absent.
    w.status = WifiStatusByInterface::fromJson(json::readObject(json, "status"));
    w.config = SetWifiConfig::fromJson(json::readObject(json, "config"));
    return w;
}

Json WifiInfo::toJson() const
{
    Json j = Json::object();
    j["wifi"] = wifi;
    j["status"] = status.toJson();
    j["config"] = config.toJson();
    return j;
}

QString WifiInfo::toString() const
{
    return TextForm(QStringLiteral("WifiInfo"))
        .add("wifi", wifi)
        .add("status", status.toString())
        .add("config", config.toString())
        .text();
}

// Switching off only the client interface sets config.wlan0.enabled to false and gives {"config":
// {"wlan0": {"enabled": false}}}. With nothing set the result is an empty object, not null.
Json SetWifiParams::toJson() const
{
    Json j = Json::object();
    if (wifi)
        j["wifi"] = *wifi;
    if (config)
        j["config"] = config->toJson();
    return j;
}

QString SetWifiParams::toString() const
{
    return TextForm(QStringLiteral("SetWifiParams")).add("wifi", wifi).add("config", optForm(config)).text();
}

size_t qHash(const WifiStatus& v, size_t seed)
{
    // Each optional adds its value and its has_value flag, so an unset address and an empty one,
    // which compare unequal, feed different data into the hash. A member added to the struct
    // belongs here too, or values differing only in it will collide.
    return qHashMulti(seed, v.present, v.up, v.ipAddress.value_or(QString()), v.ipAddress.has_value(),
                      v.macAddress.value_or(QString()), v.macAddress.has_value(), v.defaultRoute);
}

size_t qHash(const WifiStatusByInterface& v, size_t seed)
{
    return qHashMulti(seed, optHash(v.wlan0), optHash(v.wlan1));
}

size_t qHash(const WifiConfig& v, size_t seed)
{
    return qHashMulti(seed, v.enabled.value_or(false), v.enabled.has_value(), v.ssid.value_or(QString()),
                      v.ssid.has_value(), v.password.value_or(QString()), v.password.has_value());
}

size_t qHash(const SetWifiConfig& v, size_t seed)
{
    return qHashMulti(seed, optHash(v.wlan0), optHash(v.wlan1));
}

size_t qHash(const WifiInfo& v, size_t seed)
{
    return qHashMulti(seed, v.wifi, v.status, v.config);
}

size_t qHash(const SetWifiParams& v, size_t seed)
{
    return qHashMulti(seed, v.wifi.value_or(false), v.wifi.has_value(), optHash(v.config));
}

}  // namespace client
