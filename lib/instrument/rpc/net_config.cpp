/*
 * Converts the wired network configuration and the replies to its two calls between JSON and typed
 * values, and gives them text forms and hashes. NetConfig and SetNetConfigParams have the same
 * seven leading members, and the two replies have the same envelope, so templates at the top do
 * the shared work and the methods below mostly pick one and add what differs. Reading is strict: a
 * missing required member throws, and so does an unknown mode. The hashes cover the same members
 * as the defaulted comparisons, which keeps equal values equal in hash.
 */
#include "instrument/rpc/net_config.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

// The flag is hashed along with the text because an unset optional and one holding an empty text
// compare unequal, yet value_or gives both the same text.
size_t optHash(const std::optional<QString>& v, size_t seed = 0)
{
    return qHashMulti(seed, v.has_value(), v.value_or(QString()));
}

// The members NetConfig and SetNetConfigParams share, in wire order; `keepUnset`
// writes the unset addresses as null rather than leaving them out.
template <typename Config>
Json configJson(const Config& c, bool keepUnset)
{
    Json j = Json::object();
    j["interface"] = str(c.interface);
    j["mode"] = str(netConfigModeWire(c.mode));
    // Pointers avoid copying the five optionals. In the loop below, *value is therefore the
    // optional itself, not its text.
    const std::pair<const char*, const std::optional<QString>*> addresses[] = {
        {"address", &c.address}, {"netmask", &c.netmask}, {"gateway", &c.gateway}, {"dns1", &c.dns1}, {"dns2", &c.dns2}};
    for (const auto& [key, value] : addresses) {
        // For a DHCP configuration without addresses, NetConfig (keepUnset true) writes five
        // nulls, while SetNetConfigParams writes none of the five keys. The rule looks only at
        // whether an address is set, not at the mode, so addresses set on a DHCP request are sent.
        if (keepUnset || value->has_value())
            j[key] = value_json::nullable(*value);
    }
    return j;
}

// Returns the open form instead of finished text, so that SetNetConfigParams can append its own
// member before calling text().
template <typename Config>
TextForm configText(const QString& name, const Config& c)
{
    TextForm form(name);
    form.add("interface", c.interface)
        .add("mode", netConfigModeName(c.mode))
        .add("address", c.address)
        .add("netmask", c.netmask)
        .add("gateway", c.gateway)
        .add("dns1", c.dns1)
        .add("dns2", c.dns2);
    return form;
}

// The two replies share the envelope {code, msg, data}; only their data differ.
template <typename Response>
Response readResponse(const Json& json)
{
    json::expectObject(json, "reply");
    // decltype picks the data type of the reply being read, so a new reply type needs only code,
    // msg and data, in that order, and a fromJson on its data. A "data" that is missing or not an
    // object fails the read, which includes error replies sent without it.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            decltype(Response::data)::fromJson(json::readObject(json, "data"))};
}

template <typename Response>
Json responseJson(const Response& r)
{
    Json j = Json::object();
    j["code"] = str(r.code);
    j["msg"] = str(r.msg);
    j["data"] = r.data.toJson();
    return j;
}

template <typename Response>
QString responseText(const QString& name, const Response& r)
{
    return TextForm(name).add("code", r.code).add("msg", r.msg).add("data", r.data.toString()).text();
}

}  // namespace

QString netConfigModeWire(NetConfigMode mode)
{
    // Everything but dhcp is written as "static". A third mode would have to be added here, in
    // netConfigModeFromWire and in netConfigModeName.
    return mode == NetConfigMode::dhcp ? QStringLiteral("dhcp") : QStringLiteral("static");
}

NetConfigMode netConfigModeFromWire(const Json& value)
{
    // Compared as whole JSON values, so case matters and a number or null matches neither: "DHCP"
    // is rejected. Unlike the schedule's enumerations there is no unknown member to fall back on,
    // hence the throw.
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
    // A missing mode is passed on as null, so it fails in netConfigModeFromWire with the same kind
    // of message as a wrong one, saying "invalid value null". value() itself throws on anything
    // but an object, which the check above rules out.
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
    return configJson(*this, true);
}

QString NetConfig::toString() const
{
    return configText(QStringLiteral("NetConfig"), *this).text();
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
    return readResponse<GetNetConfigResponse>(json);
}

Json GetNetConfigResponse::toJson() const
{
    return responseJson(*this);
}

QString GetNetConfigResponse::toString() const
{
    return responseText(QStringLiteral("GetNetConfigResponse"), *this);
}

Json SetNetConfigParams::toJson() const
{
    // For DHCP on "eth0" with no addresses this gives interface, mode and applyImmediately only.
    Json j = configJson(*this, false);
    j["applyImmediately"] = applyImmediately;
    return j;
}

QString SetNetConfigParams::toString() const
{
    return configText(QStringLiteral("SetNetConfigParams"), *this).add("applyImmediately", applyImmediately).text();
}

// The four flags are required here, unlike those of the schedule status, so a reply lacking one of
// them fails instead of passing for false. Only warnings may be left out.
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
    return readResponse<SetNetConfigResponse>(json);
}

Json SetNetConfigResponse::toJson() const
{
    return responseJson(*this);
}

QString SetNetConfigResponse::toString() const
{
    return responseText(QStringLiteral("SetNetConfigResponse"), *this);
}

// Any member added to NetConfig enters the defaulted comparison by itself but has to be added here
// by hand. The optionals are hashed with seed 0, and the caller's seed is mixed in by qHashMulti.
size_t qHash(const NetConfig& v, size_t seed)
{
    return qHashMulti(seed, v.interface, int(v.mode), optHash(v.address), optHash(v.netmask), optHash(v.gateway),
                      optHash(v.dns1), optHash(v.dns2));
}

size_t qHash(const GetNetConfigData& v, size_t seed)
{
    // Passes the seed straight through, so the hash equals that of the config inside.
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
    // The warnings are hashed in sequence, matching list equality, where the same texts in another
    // order are a different value.
    return qHashMulti(seed, v.config, v.persisted, v.applied, v.routeUpdated, v.dnsUpdated,
                      qHashRange(v.warnings.begin(), v.warnings.end()));
}

size_t qHash(const SetNetConfigResponse& v, size_t seed)
{
    // The hash of data comes from the SetNetConfigData overload above, so a change there carries
    // over to this one.
    return qHashMulti(seed, v.code, v.msg, v.data);
}

}  // namespace client
