/*
 * Converts the time and time-zone values to and from JSON, to readable text and to hashes. A reply
 * is read from the outside in: the response checks its own map, takes "code" and "msg", then hands
 * "data" to the nested type. A failure at any depth throws, so no half-filled value comes back.
 * Writing and text descend through the same nesting, and the hashes cover the members that
 * equality compares.
 */
#include "instrument/rpc/device_time_info.h"

#include "base/text_form.h"

namespace client {
namespace {

// Null counts as the wrong kind here: "expected object, got null".
const Json& requiredObject(const Json& json, const char* key)
{
    (void)json::read<Json>(json, key);
    // The discarded read above makes an absent key fail with the usual reader error before at()
    // looks it up. The result refers into the caller's json and must not outlive it.
    return json::expectObject(json.at(key), json::keyLabel(key));
}

// None becomes an explicit null, so the member is present in the output either way.
Json optionalJson(const std::optional<QString>& text)
{
    return text ? Json(str(*text)) : Json();
}

}  // namespace

// Only timezone is read as optional. The other members are checked in the order written, and the
// first bad one ends the conversion. A fraction is cut, so a timestamp of 1700000000.9 reads as
// 1700000000.
DeviceTimeInfo DeviceTimeInfo::fromJson(const Json& json)
{
    json::expectObject(json, "device time");
    DeviceTimeInfo t;
    t.dateTime = json::read<QString>(json, "dateTime");
    t.timestamp = json::readWhole(json, "timestamp");
    t.timestampMillis = json::readWhole(json, "timestampMillis");
    t.timezone = json::readOpt<QString>(json, "timezone");
    t.timezoneOffsetSeconds = json::readWhole(json, "timezoneOffsetSeconds");
    t.timezoneOffset = json::read<QString>(json, "timezoneOffset");
    return t;
}

Json DeviceTimeInfo::toJson() const
{
    Json j = Json::object();
    j["dateTime"] = str(dateTime);
    j["timestamp"] = timestamp;
    j["timestampMillis"] = timestampMillis;
    j["timezone"] = optionalJson(timezone);
    j["timezoneOffsetSeconds"] = timezoneOffsetSeconds;
    j["timezoneOffset"] = str(timezoneOffset);
    return j;
}

QString DeviceTimeInfo::toString() const
{
    return TextForm(QStringLiteral("DeviceTimeInfo"))
        .add("dateTime", dateTime)
        .add("timestamp", timestamp)
        .add("timestampMillis", timestampMillis)
        .add("timezone", timezone)
        .add("timezoneOffsetSeconds", timezoneOffsetSeconds)
        .add("timezoneOffset", timezoneOffset)
        .text();
}

GetSysTimeResponse GetSysTimeResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // The braces fill members by position and are evaluated left to right, so this order must
    // follow the struct. code and msg are both texts; swapping them would compile and exchange
    // their values.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            DeviceTimeInfo::fromJson(requiredObject(json, "data"))};
}

Json GetSysTimeResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString GetSysTimeResponse::toString() const
{
    // data is turned into text first, so its own DeviceTimeInfo form appears nested inside this
    // one.
    return TextForm(QStringLiteral("GetSysTimeResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

Json SetSysTimeParams::toJson() const
{
    Json j = Json::object();
    // Sent as a JSON text and not as a number, although it holds digits, for example
    // "1700000000000".
    j["dateTime"] = str(dateTime);
    return j;
}

QString SetSysTimeParams::toString() const
{
    return TextForm(QStringLiteral("SetSysTimeParams")).add("dateTime", dateTime).text();
}

// Written by hand because data is raw JSON and is compared by json::deepEqual. The texts come
// first, so data is walked only when code and msg already match.
bool SetSysTimeResponse::operator==(const SetSysTimeResponse& o) const
{
    return code == o.code && msg == o.msg && json::deepEqual(data, o.data);
}

// Unlike the other responses here, data is not required to be a map: it is kept as received, and
// an absent one becomes null.
SetSysTimeResponse SetSysTimeResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            json::readOr<Json>(json, "data", Json())};
}

Json SetSysTimeResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    // Put back as stored, so the key is written with null even when the reply had no data.
    j["data"] = data;
    return j;
}

QString SetSysTimeResponse::toString() const
{
    // Raw JSON has no toString of its own like the nested types, so valueText supplies its text.
    return TextForm(QStringLiteral("SetSysTimeResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", valueText(data))
        .text();
}

Json SetTimeZoneParams::toJson() const
{
    Json j = Json::object();
    j["timezone"] = str(timezone);
    return j;
}

QString SetTimeZoneParams::toString() const
{
    return TextForm(QStringLiteral("SetTimeZoneParams")).add("timezone", timezone).text();
}

SetTimeZoneData SetTimeZoneData::fromJson(const Json& json)
{
    json::expectObject(json, "time zone data");
    // The outer timezone is required, while the member of the same name inside deviceTime is
    // optional. The two are read separately and not compared.
    return {json::read<QString>(json, "timezone"), DeviceTimeInfo::fromJson(requiredObject(json, "deviceTime"))};
}

Json SetTimeZoneData::toJson() const
{
    Json j = Json::object();
    j["timezone"] = str(timezone);
    j["deviceTime"] = deviceTime.toJson();
    return j;
}

QString SetTimeZoneData::toString() const
{
    return TextForm(QStringLiteral("SetTimeZoneData"))
        .add("timezone", timezone)
        .add("deviceTime", deviceTime.toString())
        .text();
}

// Three maps are checked in turn: the reply, its data, and the deviceTime inside that. A reply
// that lacks the clock therefore fails as a whole, even if code and msg were readable.
SetTimeZoneResponse SetTimeZoneResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            SetTimeZoneData::fromJson(requiredObject(json, "data"))};
}

Json SetTimeZoneResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString SetTimeZoneResponse::toString() const
{
    return TextForm(QStringLiteral("SetTimeZoneResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

GetAvailableTimezonesData GetAvailableTimezonesData::fromJson(const Json& json)
{
    json::expectObject(json, "time zone list");
    // Held by value, so the loop does not depend on a temporary of this statement staying alive.
    // An empty array is accepted and gives an empty list.
    const Json items = json::expectArray(json::read<Json>(json, "timezones"), json::keyLabel("timezones"));
    GetAvailableTimezonesData d;
    // One element that is not a text fails the whole list; the label gives its place,
    // "timezones[2]" for the third.
    for (std::size_t i = 0; i < items.size(); ++i)
        d.timezones.append(json::as<QString>(items[i], "timezones[" + std::to_string(i) + "]"));
    return d;
}

Json GetAvailableTimezonesData::toJson() const
{
    // Starts as an array, so an empty list is written as [] and not as null.
    Json items = Json::array();
    for (const auto& zone : timezones)
        items.push_back(str(zone));
    Json j = Json::object();
    j["timezones"] = std::move(items);
    return j;
}

QString GetAvailableTimezonesData::toString() const
{
    return TextForm(QStringLiteral("GetAvailableTimezonesData")).add("timezones", listText(timezones)).text();
}

GetAvailableTimezonesResponse GetAvailableTimezonesResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            GetAvailableTimezonesData::fromJson(requiredObject(json, "data"))};
}

Json GetAvailableTimezonesResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString GetAvailableTimezonesResponse::toString() const
{
    return TextForm(QStringLiteral("GetAvailableTimezonesResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

size_t qHash(const DeviceTimeInfo& v, size_t seed)
{
    // has_value() is hashed too, because value_or() maps none and an empty text to the same string
    // while equality keeps them apart.
    return qHashMulti(seed, v.dateTime, v.timestamp, v.timestampMillis, v.timezone.value_or(QString()),
                      v.timezone.has_value(), v.timezoneOffsetSeconds, v.timezoneOffset);
}

size_t qHash(const GetSysTimeResponse& v, size_t seed)
{
    // data goes through the DeviceTimeInfo overload above. A hash may leave out a member that
    // equality compares, but must not add one that it ignores, or equal values could hash
    // differently.
    return qHashMulti(seed, v.code, v.msg, v.data);
}

size_t qHash(const SetSysTimeParams& v, size_t seed)
{
    return qHash(v.dateTime, seed);
}

size_t qHash(const SetSysTimeResponse& v, size_t seed)
{
    // deepHash is the partner of the deepEqual in operator==. Changing only one of them could give
    // equal replies different hashes.
    return qHashMulti(seed, v.code, v.msg, json::deepHash(v.data));
}

size_t qHash(const SetTimeZoneParams& v, size_t seed)
{
    return qHash(v.timezone, seed);
}

size_t qHash(const SetTimeZoneData& v, size_t seed)
{
    return qHashMulti(seed, v.timezone, v.deviceTime);
}

size_t qHash(const SetTimeZoneResponse& v, size_t seed)
{
    return qHashMulti(seed, v.code, v.msg, v.data);
}

size_t qHash(const GetAvailableTimezonesData& v, size_t seed)
{
    // The order of the zones counts, as it does when two lists are compared.
    return qHashRange(v.timezones.begin(), v.timezones.end(), seed);
}

size_t qHash(const GetAvailableTimezonesResponse& v, size_t seed)
{
    return qHashMulti(seed, v.code, v.msg, v.data);
}

}  // namespace client
