/*
 * Maps the instrument's clock and time zone messages to values and back to JSON, and gives each
 * type a log text and a hash. A response reads its code and msg, then hands its data object to the
 * fromJson of the nested type, so each level checks its own keys. toJson and toString go down the
 * same levels. SetSysTimeResponse is the exception: its data may be any JSON and is kept as it is.
 */
#include "client/api/device_time_info.h"

#include "client/api/common/api_utils.h"

namespace client {
namespace {

const Json& member(const Json& json, const char* key)
{
    const Json& value = json.at(key);
    return value;
}

// Reading the key first settles the missing or null case, so the at() in member finds it.
// expectObject then checks the kind, with a label such as key "data". The result is a reference,
// which the callers here use up within the same statement while json still lives.
const Json& requiredObject(const Json& json, const char* key)
{
    (void)json::read<Json>(json, key);
    return json::expectObject(member(json, key), std::string("key \"") + key + "\"");
}

QString optionalText(const std::optional<QString>& text)
{
    // For log texts only, where an unset text and the text "null" look the same; optionalJson
    // gives a real JSON null.
    return text ? *text : QStringLiteral("null");
}

Json optionalJson(const std::optional<QString>& text)
{
    return text ? Json(str(*text)) : Json();
}

}  // namespace

DeviceTimeInfo DeviceTimeInfo::fromJson(const Json& json)
{
    json::expectObject(json, "device time");
    DeviceTimeInfo t;
    t.dateTime = json::read<QString>(json, "dateTime");
    t.timestamp = readWhole(json, "timestamp");
    // A value such as 1700000000000 is beyond 32 bits, so readWholeInt would throw here.
    t.timestampMillis = readWhole(json, "timestampMillis");
    // The one field of this type that may be unset; the others are required.
    t.timezone = json::readOpt<QString>(json, "timezone");
    t.timezoneOffsetSeconds = readWhole(json, "timezoneOffsetSeconds");
    t.timezoneOffset = json::read<QString>(json, "timezoneOffset");
    return t;
}

Json DeviceTimeInfo::toJson() const
{
    Json j = Json::object();
    j["dateTime"] = str(dateTime);
    j["timestamp"] = timestamp;
    j["timestampMillis"] = timestampMillis;
    // An unset zone still gets its key, with null as the value.
    j["timezone"] = optionalJson(timezone);
    j["timezoneOffsetSeconds"] = timezoneOffsetSeconds;
    j["timezoneOffset"] = str(timezoneOffset);
    return j;
}

QString DeviceTimeInfo::toString() const
{
    // The texts are appended and not passed through arg, so a "%1" inside one stays as it is.
    return textForm("DeviceTimeInfo",
                    {QStringLiteral("dateTime: ") + dateTime, QStringLiteral("timestamp: %1").arg(timestamp),
                     QStringLiteral("timestampMillis: %1").arg(timestampMillis),
                     QStringLiteral("timezone: ") + optionalText(timezone),
                     QStringLiteral("timezoneOffsetSeconds: %1").arg(timezoneOffsetSeconds),
                     QStringLiteral("timezoneOffset: ") + timezoneOffset});
}

GetSysTimeResponse GetSysTimeResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // Braced initialisers run from left to right, so a bad code is reported before a bad msg, and
    // both before bad data. They fill the members by position, so a change in the struct's order
    // has to be followed here.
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
    return textForm("GetSysTimeResponse", {QStringLiteral("code: ") + code, QStringLiteral("msg: ") + msg,
                                           QStringLiteral("data: ") + data.toString()});
}

Json SetSysTimeParams::toJson() const
{
    Json j = Json::object();
    j["dateTime"] = str(dateTime);
    return j;
}

QString SetSysTimeParams::toString() const
{
    return textForm("SetSysTimeParams", {QStringLiteral("dateTime: ") + dateTime});
}

bool SetSysTimeResponse::operator==(const SetSysTimeResponse& o) const
{
    // data can be any JSON, so it is compared by content: the order of object members does not
    // count, but 1 and 1.0 differ.
    return code == o.code && msg == o.msg && jsonDeepEqual(data, o.data);
}

SetSysTimeResponse SetSysTimeResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // A reply without data is accepted and data becomes null, where the other responses insist on
    // an object.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            json::readOr<Json>(json, "data", Json())};
}

Json SetSysTimeResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data;
    return j;
}

QString SetSysTimeResponse::toString() const
{
    // valueText copes with whatever kind data has: null reads null, and {"a": 1} reads {a: 1}.
    return textForm("SetSysTimeResponse", {QStringLiteral("code: ") + code, QStringLiteral("msg: ") + msg,
                                           QStringLiteral("data: ") + valueText(data)});
}

Json SetTimeZoneParams::toJson() const
{
    Json j = Json::object();
    j["timezone"] = str(timezone);
    return j;
}

QString SetTimeZoneParams::toString() const
{
    return textForm("SetTimeZoneParams", {QStringLiteral("timezone: ") + timezone});
}

SetTimeZoneData SetTimeZoneData::fromJson(const Json& json)
{
    json::expectObject(json, "time zone data");
    // The time lies one level deeper than in GetSysTimeResponse: there data is the time itself,
    // here it is the deviceTime member of data.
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
    return textForm("SetTimeZoneData",
                    {QStringLiteral("timezone: ") + timezone, QStringLiteral("deviceTime: ") + deviceTime.toString()});
}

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
    return textForm("SetTimeZoneResponse", {QStringLiteral("code: ") + code, QStringLiteral("msg: ") + msg,
                                            QStringLiteral("data: ") + data.toString()});
}

GetAvailableTimezonesData GetAvailableTimezonesData::fromJson(const Json& json)
{
    json::expectObject(json, "time zone list");
    // Held by value, since what read returns may end with this statement and a reference would
    // then dangle in the loop.
    const Json items = json::expectArray(json::read<Json>(json, "timezones"), "key \"timezones\"");
    GetAvailableTimezonesData d;
    // The index goes into the label, so a bad third entry is named timezones[2]. An empty array
    // passes and gives an empty list.
    for (std::size_t i = 0; i < items.size(); ++i)
        d.timezones.append(json::as<QString>(items[i], "timezones[" + std::to_string(i) + "]"));
    return d;
}

Json GetAvailableTimezonesData::toJson() const
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json items = Json::array();
    for (const auto& zone : timezones)
        items.push_back(str(zone));
    Json j = Json::object();
    j["timezones"] = std::move(items);
    return j;
}

QString GetAvailableTimezonesData::toString() const
{
    return textForm("GetAvailableTimezonesData",
                    {QStringLiteral("timezones: [") + QStringList(timezones).join(QStringLiteral(", ")) + QLatin1Char(']')});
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
    return textForm("GetAvailableTimezonesResponse", {QStringLiteral("code: ") + code, QStringLiteral("msg: ") + msg,
                                                      QStringLiteral("data: ") + data.toString()});
}

size_t qHash(const DeviceTimeInfo& v, size_t seed)
{
    // value_or makes an unset zone and an empty one look alike, so has_value goes into the mix as
    // well to tell them apart.
    return qHashMulti(seed, v.dateTime, v.timestamp, v.timestampMillis, v.timezone.value_or(QString()),
                      v.timezone.has_value(), v.timezoneOffsetSeconds, v.timezoneOffset);
}

size_t qHash(const GetSysTimeResponse& v, size_t seed)
{
    // qHashMulti finds the hash of data through its namespace, so a nested type needs its own
    // qHash in client.
    return qHashMulti(seed, v.code, v.msg, v.data);
}

size_t qHash(const SetSysTimeParams& v, size_t seed)
{
    return qHash(v.dateTime, seed);
}

size_t qHash(const SetSysTimeResponse& v, size_t seed)
{
    // Has to agree with operator==: jsonDeepHash ignores the order of object members just as
    // jsonDeepEqual does, so equal responses get equal hashes.
    return qHashMulti(seed, v.code, v.msg, jsonDeepHash(v.data));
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
    // The order of the zones counts: the same names in another order give, as a rule, another
    // hash.
    return qHashRange(v.timezones.begin(), v.timezones.end(), seed);
}

size_t qHash(const GetAvailableTimezonesResponse& v, size_t seed)
{
    return qHashMulti(seed, v.code, v.msg, v.data);
}

}  // namespace client
