/*
 * Reads and writes the instrument's reply to the schedule calls.
 * MeasureScheduleResponse::fromRpcJson is the tolerant entry: it looks at the shape of the reply
 * and either passes it to the strict fromJson or builds the envelope itself from a flat reply.
 * Both ways end in MeasureScheduleResponseData::fromJson, which needs a schedule and a status
 * object and leaves their members to the two readers.
 */
#include "instrument/rpc/measure_schedule_response.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

// Goes through valueText instead of a typed read, so a flat reply's code need not be a JSON text.
// The fallback stands in for both an absent and a null member.
QString textOr(const Json& json, std::string_view key, const QString& fallback)
{
    return json::hasValue(json, key) ? valueText(json.at(key)) : fallback;
}

// Never throws: the checks run left to right, so at() is reached only on an object that has the
// key. This lets fromRpcJson probe a reply of any shape.
bool isObjectMember(const Json& json, std::string_view key)
{
    return json.is_object() && json.contains(key) && json.at(key).is_object();
}

}  // namespace

// All members are optional, so {} is a valid status: every flag false except timeTrusted, and the
// time zone "Asia/Shanghai". An instrument that does not report timeTrusted therefore counts as
// having a synchronised clock. The fallbacks repeat the header's initialisers and must stay equal
// to them.
MeasureScheduleStatus MeasureScheduleStatus::fromJson(const Json& json)
{
    json::expectObject(json, "schedule status");
    MeasureScheduleStatus s;
    s.configured = json::readOr<bool>(json, "configured", false);
    s.enabled = json::readOr<bool>(json, "enabled", false);
    s.manualPaused = json::readOr<bool>(json, "manualPaused", false);
    s.runningBySchedule = json::readOr<bool>(json, "runningBySchedule", false);
    s.measuring = json::readOr<bool>(json, "measuring", false);
    s.lastRunKey = json::readOpt<QString>(json, "lastRunKey");
    s.nextStartAt = json::readOpt<QString>(json, "nextStartAt");
    s.timezone = json::readOr<QString>(json, "timezone", QStringLiteral("Asia/Shanghai"));
    s.timeTrusted = json::readOr<bool>(json, "timeTrusted", true);
    return s;
}

Json MeasureScheduleStatus::toJson() const
{
    Json j = Json::object();
    j["configured"] = configured;
    j["enabled"] = enabled;
    j["manualPaused"] = manualPaused;
    j["runningBySchedule"] = runningBySchedule;
    j["measuring"] = measuring;
    j["lastRunKey"] = value_json::nullable(lastRunKey);
    j["nextStartAt"] = value_json::nullable(nextStartAt);
    j["timezone"] = str(timezone);
    j["timeTrusted"] = timeTrusted;
    return j;
}

QString MeasureScheduleStatus::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleStatus"))
        .add("configured", configured)
        .add("enabled", enabled)
        .add("manualPaused", manualPaused)
        .add("runningBySchedule", runningBySchedule)
        .add("measuring", measuring)
        .add("lastRunKey", lastRunKey)
        .add("nextStartAt", nextStartAt)
        .add("timezone", timezone)
        .add("timeTrusted", timeTrusted)
        .text();
}

MeasureScheduleResponseData MeasureScheduleResponseData::fromJson(const Json& json)
{
    json::expectObject(json, "schedule data");
    return {MeasureSchedule::fromJson(json::readObject(json, "schedule")),
            MeasureScheduleStatus::fromJson(json::readObject(json, "status"))};
}

Json MeasureScheduleResponseData::toJson() const
{
    Json j = Json::object();
    j["schedule"] = schedule.toJson();
    j["status"] = status.toJson();
    return j;
}

QString MeasureScheduleResponseData::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleResponseData"))
        .add("schedule", schedule.toString())
        .add("status", status.toString())
        .text();
}

MeasureScheduleResponse MeasureScheduleResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // The list fills the struct by position, so it must follow the order of the members; swapping
    // code and msg would still compile. It is evaluated left to right, so a bad code is reported
    // before bad data.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            MeasureScheduleResponseData::fromJson(json::readObject(json, "data"))};
}

MeasureScheduleResponse MeasureScheduleResponse::fromRpcJson(const Json& json)
{
    json::expectObject(json, "reply");
    // The order matters: json.at("data") may be called only once the first test has shown that
    // "data" exists. A reply whose "data" has a schedule but no status counts as flat, and is then
    // read from the top level.
    if (isObjectMember(json, "data") && isObjectMember(json.at("data"), "schedule")
        && isObjectMember(json.at("data"), "status"))
        return fromJson(json);
    return {textOr(json, "code", QStringLiteral("200")), textOr(json, "msg", QStringLiteral("success")),
            MeasureScheduleResponseData::fromJson(json)};
}

// Writes the nested form even for a value that was read from a flat reply. Reading the result
// again with fromRpcJson takes the nested branch.
Json MeasureScheduleResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString MeasureScheduleResponse::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

}  // namespace client
