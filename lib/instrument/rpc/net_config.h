#pragma once

// The instrument's wired network configuration: what "getNetConfig" reports and
// "setNetConfig" asks for. Required members fail the read when missing or of another
// kind; optional texts may be missing or null.

#include "base/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace client {

enum class NetConfigMode { dhcp, staticMode };

// "dhcp", "static".
[[nodiscard]] QString netConfigModeWire(NetConfigMode mode);
// Any other text, or none, fails with a message naming "dhcp, static".
[[nodiscard]] NetConfigMode netConfigModeFromWire(const Json& value);
// "NetConfigMode.dhcp", "NetConfigMode.staticMode".
[[nodiscard]] QString netConfigModeName(NetConfigMode mode);

struct NetConfig {
    QString interface;
    NetConfigMode mode = NetConfigMode::dhcp;
    std::optional<QString> address;
    std::optional<QString> netmask;
    std::optional<QString> gateway;
    std::optional<QString> dns1;
    std::optional<QString> dns2;

    bool operator==(const NetConfig&) const = default;

    [[nodiscard]] static NetConfig fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // all seven members, unset ones as null
    [[nodiscard]] QString toString() const;
};

struct GetNetConfigData {
    NetConfig config;

    bool operator==(const GetNetConfigData&) const = default;

    [[nodiscard]] static GetNetConfigData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetNetConfigResponse {
    QString code;
    QString msg;
    GetNetConfigData data;

    bool operator==(const GetNetConfigResponse&) const = default;

    [[nodiscard]] static GetNetConfigResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// Written only: the unset addresses are left out, so a DHCP request carries none.
struct SetNetConfigParams {
    QString interface;
    NetConfigMode mode = NetConfigMode::dhcp;
    std::optional<QString> address;
    std::optional<QString> netmask;
    std::optional<QString> gateway;
    std::optional<QString> dns1;
    std::optional<QString> dns2;
    bool applyImmediately = true;

    bool operator==(const SetNetConfigParams&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetNetConfigData {
    NetConfig config;
    bool persisted = false;
    bool applied = false;
    bool routeUpdated = false;
    bool dnsUpdated = false;
    QList<QString> warnings;  // missing or null: none

    bool operator==(const SetNetConfigData&) const = default;

    [[nodiscard]] static SetNetConfigData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetNetConfigResponse {
    QString code;
    QString msg;
    SetNetConfigData data;

    bool operator==(const SetNetConfigResponse&) const = default;

    [[nodiscard]] static SetNetConfigResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] size_t qHash(const NetConfig& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const GetNetConfigData& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const GetNetConfigResponse& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetNetConfigParams& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetNetConfigData& v, size_t seed = 0);
[[nodiscard]] size_t qHash(const SetNetConfigResponse& v, size_t seed = 0);

}  // namespace client
