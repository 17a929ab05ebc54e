/*
 * Reads the instrument's measurement schedule from JSON into typed values, writes it back and
 * renders it as text. MeasureSchedule::fromJson checks for an object and hands the windows,
 * trigger and sleep members to their own readers; toJson walks the same tree the other way. One
 * wire table per enumeration serves both directions, so reading and writing cannot drift apart in
 * spelling. The cloud path starts in queryByPlatform, which picks out one shared attribute and
 * passes its text to fromPlatformValue, which unwraps it and ends in the same fromJson.
 */
#include "instrument/rpc/measure_schedule.h"

#include "base/text_form.h"
#include "cloud/model/attribute_scope.h"
#include "cloud/model/entity_id.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/value_json.h"

#include <array>
#include <utility>
#include <variant>

namespace client {
namespace {

// An enumerator without a row here would be written as "unknown" by wireOf and could not be read
// back by enumFrom. The size is spelled out, so a new row also means raising the 4.
constexpr std::array<std::pair<MeasureScheduleTriggerType, const char*>, 4> kTriggerTypes{{
    {MeasureScheduleTriggerType::continuous, "continuous"},
    {MeasureScheduleTriggerType::interval, "interval"},
    {MeasureScheduleTriggerType::times, "times"},
    {MeasureScheduleTriggerType::unknown, "unknown"},
}};

// The modes are capitalised on the wire, unlike the trigger types, and the match is exact: "sync"
// in lower case reads as unknown, not as sync.
constexpr std::array<std::pair<MeasureScheduleMode, const char*>, 4> kModes{{
    {MeasureScheduleMode::sync, "Sync"},
    {MeasureScheduleMode::roundRobin, "RoundRobin"},
    {MeasureScheduleMode::cruise, "Cruise"},
    {MeasureScheduleMode::unknown, "unknown"},
}};

template <typename Enum, std::size_t N>
QString wireOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [member, wire] : table) {
        if (member == value)
            return QString::fromLatin1(wire);
    }
    // Reached only by a value that has no row, such as a number cast to the enumeration, since all
    // members of both enumerations are in their tables.
    return QStringLiteral("unknown");
}

// Compared as JSON values: a number never matches, and case matters.
template <typename Enum, std::size_t N>
Enum enumFrom(const std::array<std::pair<Enum, const char*>, N>& table, const Json& object, std::string_view key,
              Enum fallback)
{
    // Absence and an unrecognised value are kept apart: {} gives the fallback, while {"type":
    // "hourly"} matches no row and gives unknown, so a type this client does not know is not taken
    // for the default.
    if (!json::hasValue(object, key))
        return fallback;
    const Json& value = object.at(key);
    for (const auto& [member, wire] : table) {
        // The kind check has to come first, because get_ref to a string throws on a JSON value of
        // another kind. With it, a number or an array simply matches nothing.
        if (value.is_string() && value.get_ref<const std::string&>() == wire)
            return member;
    }
    return Enum::unknown;
}

// The fallback covers only an absent or null member; a text in place of a number still fails the
// read. 90.7 comes out as 90.
int intOr(const Json& json, std::string_view key, int fallback)
{
    return value_json::readIntOpt(json, key).value_or(fallback);
}

}  // namespace

QString triggerTypeWire(MeasureScheduleTriggerType type)
{
    return wireOf(kTriggerTypes, type);
}

QString measureModeWire(MeasureScheduleMode mode)
{
    return wireOf(kModes, mode);
}

MeasureScheduleTriggerType triggerTypeFromJson(const Json& object, std::string_view key)
{
    return enumFrom(kTriggerTypes, object, key, MeasureScheduleTriggerType::continuous);
}

MeasureScheduleMode measureModeFromJson(const Json& object, std::string_view key)
{
    return enumFrom(kModes, object, key, MeasureScheduleMode::sync);
}

// Both times are required texts, but their "HH:mm" form is not checked here, so code that computes
// with them has to parse them itself.
MeasureScheduleWindow MeasureScheduleWindow::fromJson(const Json& json)
{
    json::expectObject(json, "schedule window");
    MeasureScheduleWindow w;
    w.start = json::read<QString>(json, "start");
    w.stop = json::read<QString>(json, "stop");
    if (const Json* days = json::readArrayOpt(json, "days"))
        w.days = *days;
    return w;
}

Json MeasureScheduleWindow::toJson() const
{
    Json j = Json::object();
    j["start"] = str(start);
    j["stop"] = str(stop);
    // Tests whether days was set, not whether it holds anything: an empty array is still written.
    if (days)
        j["days"] = *days;
    return j;
}

QString MeasureScheduleWindow::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleWindow"))
        .add("start", start)
        .add("stop", stop)
        .add("days", days ? valueText(*days) : QStringLiteral("null"))
        .text();
}

// Members are read independently of type. Nothing here ties everySeconds to an interval trigger or
// times to a times trigger, so users of the value must expect an interval trigger with
// everySeconds unset. The fallbacks true and 60 repeat the member initialisers in the header and
// have to change together with them.
MeasureScheduleTrigger MeasureScheduleTrigger::fromJson(const Json& json)
{
    json::expectObject(json, "schedule trigger");
    MeasureScheduleTrigger t;
    t.type = triggerTypeFromJson(json, "type");
    t.everySeconds = value_json::readIntOpt(json, "everySeconds");
    t.times = value_json::readTextsOr(json, "times");
    t.durationSeconds = value_json::readIntOpt(json, "durationSeconds");
    t.catchUp = json::readOr<bool>(json, "catchUp", true);
    t.minRunSeconds = intOr(json, "minRunSeconds", 60);
    return t;
}

// A trigger of type interval with everySeconds 600 and no duration gives type, everySeconds,
// times, catchUp and minRunSeconds; times is written even when the list is empty.
Json MeasureScheduleTrigger::toJson() const
{
    Json j = Json::object();
    j["type"] = str(triggerTypeWire(type));
    if (everySeconds)
        j["everySeconds"] = *everySeconds;
    j["times"] = value_json::texts(times);
    if (durationSeconds)
        j["durationSeconds"] = *durationSeconds;
    j["catchUp"] = catchUp;
    j["minRunSeconds"] = minRunSeconds;
    return j;
}

QString MeasureScheduleTrigger::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleTrigger"))
        .add("type", triggerTypeWire(type))
        .add("everySeconds", everySeconds ? QString::number(*everySeconds) : QStringLiteral("null"))
        .add("times", listText(times))
        .add("durationSeconds", durationSeconds ? QString::number(*durationSeconds) : QStringLiteral("null"))
        .add("catchUp", catchUp)
        .add("minRunSeconds", minRunSeconds)
        .text();
}

// An empty object has to give the same values as a default-constructed MeasureScheduleSleep. When
// "sleep" is absent the header's initialisers apply, and when it is {} these fallbacks do, so the
// two sets must agree.
MeasureScheduleSleep MeasureScheduleSleep::fromJson(const Json& json)
{
    json::expectObject(json, "schedule sleep");
    MeasureScheduleSleep s;
    s.enabled = json::readOr<bool>(json, "enabled", false);
    s.wakeEarlySeconds = intOr(json, "wakeEarlySeconds", 180);
    s.minSeconds = intOr(json, "minSeconds", 300);
    s.delaySeconds = intOr(json, "delaySeconds", 3);
    return s;
}

Json MeasureScheduleSleep::toJson() const
{
    Json j = Json::object();
    j["enabled"] = enabled;
    j["wakeEarlySeconds"] = wakeEarlySeconds;
    j["minSeconds"] = minSeconds;
    j["delaySeconds"] = delaySeconds;
    return j;
}

QString MeasureScheduleSleep::toString() const
{
    return TextForm(QStringLiteral("MeasureScheduleSleep"))
        .add("enabled", enabled)
        .add("wakeEarlySeconds", wakeEarlySeconds)
        .add("minSeconds", minSeconds)
        .add("delaySeconds", delaySeconds)
        .text();
}

MeasureSchedule MeasureSchedule::fromJson(const Json& json)
{
    json::expectObject(json, "measure schedule");
    MeasureSchedule s;
    s.enabled = json::readOr<bool>(json, "enabled", true);
    s.windows = value_json::readListOr<MeasureScheduleWindow>(json, "windows");
    // Without a trigger object the default-constructed one stays: continuous, catching up, with a
    // minimum run of 60 seconds.
    if (const Json* trigger = json::readObjectOpt(json, "trigger"))
        s.trigger = MeasureScheduleTrigger::fromJson(*trigger);
    s.measureMode = measureModeFromJson(json, "measureMode");
    s.roundRobinInterval = intOr(json, "roundRobinInterval", 5);
    if (const Json* sleep = json::readObjectOpt(json, "sleep"))
        s.sleep = MeasureScheduleSleep::fromJson(*sleep);
    return s;
}

Json MeasureSchedule::toJson() const
{
    Json j = Json::object();
    j["enabled"] = enabled;
    j["windows"] = value_json::list(windows);
    j["trigger"] = trigger.toJson();
    j["measureMode"] = str(measureModeWire(measureMode));
    j["roundRobinInterval"] = roundRobinInterval;
    j["sleep"] = sleep.toJson();
    return j;
}

QString MeasureSchedule::toString() const
{
    return TextForm(QStringLiteral("MeasureSchedule"))
        .add("enabled", enabled)
        .add("windows", listText(windows))
        .add("trigger", trigger.toString())
        .add("measureMode", measureModeWire(measureMode))
        .add("roundRobinInterval", roundRobinInterval)
        .add("sleep", sleep.toString())
        .text();
}

std::optional<MeasureSchedule> MeasureSchedule::fromPlatformValue(const Json& value)
{
    Json decoded = value;
    // Only one layer of text is unwrapped. A text holding {"enabled": false} becomes a schedule,
    // but a text that parses to another text fails the object check below and gives none.
    if (value.is_string()) {
        const auto parsed = json::tryParse(QByteArray::fromStdString(value.get<std::string>()));
        if (!parsed)
            return std::nullopt;
        decoded = *parsed;
    }
    if (!decoded.is_object())
        return std::nullopt;
    // From here on a bad member throws instead of giving none, for example a window without
    // "stop", so callers have to handle both outcomes.
    return fromJson(decoded);
}

// deviceId is taken by value so that the coroutine owns it; client is held by reference and must
// outlive the task.
QCoro::Task<std::optional<MeasureSchedule>> MeasureSchedule::queryByPlatform(cloud::ThingsboardClient& client,
                                                                             QString deviceId)
{
    const QString key = QStringLiteral("measureSchedule");
    const cloud::DeviceId device(std::move(deviceId));
    const QString scope = cloud::toShortString(cloud::AttributeScope::SHARED_SCOPE);
    const QStringList keys{key};
    const auto entries = co_await client.getAttributeService().getAttributesByScope(device, scope, keys);
    // The first entry with the right key decides. If its value is not a text, the result is none
    // and later entries are not looked at.
    for (const auto& entry : entries) {
        if (entry->getKey() != key)
            continue;
        // Objects arrive as their JSON text, like a snapshot written as text.
        const cloud::KvValue value = entry->getValue();
        if (const auto* text = std::get_if<QString>(&value))
            co_return fromPlatformValue(Json(str(*text)));
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

}  // namespace client
