#include "instrument/rpc/net_config.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

size_t optHash(const std::optional<QString>& v, size_t seed = 0)
{
    return qHashMulti(seed, v.has_value(), v.value_or(QString()));
}

void writeAddresses(Json& j, const std::optional<QString>& address, const std::optional<QString>& netmask,
                    const std::optional<QString>& gateway, const std::optional<QString>& dns1,
                    const std::optional<QString>& dns2, bool keepUnset)
{
    const std::pair<const char*, const std::optional<QString>*> members[] = {
        {"address", &address}, {"netmask", &netmask}, {"gateway", &gateway}, {"dns1", &dns1}, {"dns2", &dns2}};
    for (const auto& [key, value] : members) {
        if (keepUnset || value->has_value())
            j[key] = value_json::nullable(*value);
    }
}

}  // namespace

QString netConfigModeWire(NetConfigMode mode)
{
    return mode == NetConfigMode::dhcp ? QStringLiteral("dhcp") : QStringLiteral("static");
}

NetConfigMode netConfigModeFromWire(const Json& value)
{
    if (value == Json("dhcp"))
        return NetConfigMode::dhcp;
    if (value == Json("static"))
        return NetConfigMode::staticMode;
    throw JsonError(json::keyLabel("mode") + ": invalid value " + value.dump() + ", expected one of dhcp, static");
}

QString netConfigModeName(NetConfigMode mode)
{
    return mode == NetConfigMode::dhcp ? QStringLiteral("NetConfigMode.dhcp") : QStringLiteral("NetConfigMode.staticMode");
}

NetConfig NetConfig::fromJson(const Json& json)
{
    json::expectObject(json, "network configuration");
    NetConfig c;
    c.interface = json::read<QString>(json, "interface");
    c.mode = netConfigModeFromWire(json.value("mode", Json()));
    c.address = json::readOpt<QString>(json, "address");
    c.netmask = json::readOpt<QString>(json, "netmask");
    c.gateway = json::readOpt<QString>(json, "gateway");
    c.dns1 = json::readOpt<QString>(json, "dns1");
    c.dns2 = json::readOpt<QString>(json, "dns2");
    return c;
}

Json NetConfig::toJson() const
{
    Json j = Json::object();
    j["interface"] = str(interface);
    j["mode"] = str(netConfigModeWire(mode));
    writeAddresses(j, address, netmask, gateway, dns1, dns2, true);
    return j;
}

QString NetConfig::toString() const
{
    return TextForm(QStringLiteral("NetConfig"))
        .add("interface", interface)
        .add("mode", netConfigModeName(mode))
        .add("address", address)
        .add("netmask", netmask)
        .add("gateway", gateway)
        .add("dns1", dns1)
        .add("dns2", dns2)
        .text();
}

GetNetConfigData GetNetConfigData::fromJson(const Json& json)
{
    json::expectObject(json, "network configuration data");
    return {NetConfig::fromJson(json::readObject(json, "config"))};
}

Json GetNetConfigData::toJson() const
{
    Json j = Json::object();
    j["config"] = config.toJson();
    return j;
}

QString GetNetConfigData::toString() const
{
    return TextForm(QStringLiteral("GetNetConfigData")).add("config", config.toString()).text();
}

GetNetConfigResponse GetNetConfigResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            GetNetConfigData::fromJson(json::readObject(json, "data"))};
}

Json GetNetConfigResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString GetNetConfigResponse::toString() const
{
    return TextForm(QStringLiteral("GetNetConfigResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

Json SetNetConfigParams::toJson() const
{
    Json j = Json::object();
    j["interface"] = str(interface);
    j["mode"] = str(netConfigModeWire(mode));
    writeAddresses(j, address, netmask, gateway, dns1, dns2, false);
    j["applyImmediately"] = applyImmediately;
    return j;
}

QString SetNetConfigParams::toString() const
{
    return TextForm(QStringLiteral("SetNetConfigParams"))
        .add("interface", interface)
        .add("mode", netConfigModeName(mode))
        .add("address", address)
        .add("netmask", netmask)
        .add("gateway", gateway)
        .add("dns1", dns1)
        .add("dns2", dns2)
        .add("applyImmediately", applyImmediately)
        .text();
}

SetNetConfigData SetNetConfigData::fromJson(const Json& json)
{
    json::expectObject(json, "network change data");
    SetNetConfigData d;
    d.config = NetConfig::fromJson(json::readObject(json, "config"));
    d.persisted = json::read<bool>(json, "persisted");
    d.applied = json::read<bool>(json, "applied");
    d.routeUpdated = json::read<bool>(json, "routeUpdated");
    d.dnsUpdated = json::read<bool>(json, "dnsUpdated");
    d.warnings = value_json::readTextsOr(json, "warnings");
    return d;
}

Json SetNetConfigData::toJson() const
{
    Json j = Json::object();
    j["config"] = config.toJson();
    j["persisted"] = persisted;
    j["applied"] = applied;
    j["routeUpdated"] = routeUpdated;
    j["dnsUpdated"] = dnsUpdated;
    j["warnings"] = value_json::texts(warnings);
    return j;
}

QString SetNetConfigData::toString() const
{
    return TextForm(QStringLiteral("SetNetConfigData"))
        .add("config", config.toString())
        .add("persisted", persisted)
        .add("applied", applied)
        .add("routeUpdated", routeUpdated)
        .add("dnsUpdated", dnsUpdated)
        .add("warnings", listText(warnings))
        .text();
}

SetNetConfigResponse SetNetConfigResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            SetNetConfigData::fromJson(json::readObject(json, "data"))};
}

Json SetNetConfigResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString SetNetConfigResponse::toString() const
{
    return TextForm(QStringLiteral("SetNetConfigResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

size_t qHash(const NetConfig& v, size_t seed)
{
    return qHashMulti(seed, v.interface, int(v.mode), optHash(v.address), optHash(v.netmask), optHash(v.gateway),
                      optHash(v.dns1), optHash(v.dns2));
}

size_t qHash(const GetNetConfigData& v, size_t seed)
{
    return qHash(v.config, seed);
}

size_t qHash(const GetNetConfigResponse& v, size_t seed)
{
    return qHashMulti(seed, v.code, v.msg, v.data);
}

size_t qHash(const SetNetConfigParams& v, size_t seed)
{
    return qHashMulti(seed, v.interface, int(v.mode), optHash(v.address), optHash(v.netmask), optHash(v.gateway),
                      optHash(v.dns1), optHash(v.dns2), v.applyImmediately);
}

size_t qHash(const SetNetConfigData& v, size_t seed)
{
    return qHashMulti(seed, v.config, v.persisted, v.applied, v.routeUpdated, v.dnsUpdated,
                      qHashRange(v.warnings.begin(), v.warnings.end()));
}

size_t qHash(const SetNetConfigResponse& v, size_t seed)
{
    return qHashMulti(seed, v.code, v.msg, v.data);
}

}  // namespace client
