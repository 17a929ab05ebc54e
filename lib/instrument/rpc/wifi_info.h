#pragma once

// The instrument's two Wi-Fi interfaces: "wlan0" joins a network (client mode),
// "wlan1" offers the instrument's own (access point). What "getWifi" and "setWifi"
// report, and the change "setWifi" asks for.
//
// Passwords travel only in JSON: no text form shows one, and every log line masks
// the "password" members of requests and replies.

#include "base/json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace client {

struct WifiStatus {
    bool present = false;
    bool up = false;
    std::optional<QString> ipAddress;
    std::optional<QString> macAddress;
    bool defaultRoute = false;

    bool operator==(const WifiStatus&) const = default;

    [[nodiscard]] static WifiStatus fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct WifiStatusByInterface {
    std::optional<WifiStatus> wlan0;
    std::optional<WifiStatus> wlan1;

    bool operator==(const WifiStatusByInterface&) const = default;

    [[nodiscard]] static WifiStatusByInterface fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // both members, a missing one as null
    [[nodiscard]] QString toString() const;
};

// One interface's settings; in a change, only the members that changed are set.
struct WifiConfig {
    std::optional<bool> enabled;
    std::optional<QString> ssid;
    std::optional<QString> password;

    bool operator==(const WifiConfig&) const = default;

    [[nodiscard]] static WifiConfig fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;     // the set members only
    [[nodiscard]] QString toString() const;  // enabled and ssid; never the password
};

struct SetWifiConfig {
    std::optional<WifiConfig> wlan0;
    std::optional<WifiConfig> wlan1;

    bool operator==(const SetWifiConfig&) const = default;

    [[nodiscard]] static SetWifiConfig fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // the set interfaces only
    [[nodiscard]] QString toString() const;
};

struct WifiInfo {
    bool wifi = false;  // Wi-Fi as a whole switched on
    WifiStatusByInterface status;
    SetWifiConfig config;

    bool operator==(const WifiInfo&) const = default;

    [[nodiscard]] static WifiInfo fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// Written only: the request carries exactly the parts that are set.
struct SetWifiParams {
    std::optional<bool> wifi;
    std::optional<SetWifiConfig> config;

    bool operator==(const SetWifiParams&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] size_t qHash(const WifiStatus& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const WifiStatusByInterface& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const WifiConfig& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetWifiConfig& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const WifiInfo& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetWifiParams& v, size_t seed = 0);

}  // namespace client
