#pragma once

// The instrument's own measurement schedule: time windows, a trigger, the measuring
// mode and low-power sleep. One JSON form travels in the params of
// "setMeasureSchedule", in the replies of the schedule calls and as the cloud
// device's shared attribute "measureSchedule".
//
// Reading: absent or null members take the defaults below; a member of the wrong
// kind, or a window without start or stop, fails the whole read; whole numbers take
// any JSON number and keep its integer part. Enumeration texts that are not exactly a
// wire text read as `unknown` and are written back as "unknown".

#include "base/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}

namespace client {

enum class MeasureScheduleTriggerType { continuous, interval, times, unknown };
enum class MeasureScheduleMode { sync, roundRobin, cruise, unknown };

// "continuous", "interval", "times", "unknown".
[[nodiscard]] QString triggerTypeWire(MeasureScheduleTriggerType type);
// "Sync", "RoundRobin", "Cruise", "unknown".
[[nodiscard]] QString measureModeWire(MeasureScheduleMode mode);
// Absent or null gives the default (continuous, sync); anything else unknown.
[[nodiscard]] MeasureScheduleTriggerType triggerTypeFromJson(const Json& object, std::string_view key);
[[nodiscard]] MeasureScheduleMode measureModeFromJson(const Json& object, std::string_view key);

struct MeasureScheduleWindow {
    QString start;  // "HH:mm"
    QString stop;   // not after start: runs into the next day
    // Weekdays the window applies on, passed through as they are; none: every day.
    std::optional<Json> days;

    bool operator==(const MeasureScheduleWindow&) const = default;

    [[nodiscard]] static MeasureScheduleWindow fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // "days" only when set
    [[nodiscard]] QString toString() const;
};

struct MeasureScheduleTrigger {
    MeasureScheduleTriggerType type = MeasureScheduleTriggerType::continuous;
    std::optional<int> everySeconds;
    QList<QString> times;  // "HH:mm"
    std::optional<int> durationSeconds;
    bool catchUp = true;
    int minRunSeconds = 60;

    bool operator==(const MeasureScheduleTrigger&) const = default;

    [[nodiscard]] static MeasureScheduleTrigger fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // "everySeconds" and "durationSeconds" only when set
    [[nodiscard]] QString toString() const;
};

struct MeasureScheduleSleep {
    bool enabled = false;
    int wakeEarlySeconds = 180;
    int minSeconds = 300;
    int delaySeconds = 3;

    bool operator==(const MeasureScheduleSleep&) const = default;

    [[nodiscard]] static MeasureScheduleSleep fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct MeasureSchedule {
    bool enabled = true;
    QList<MeasureScheduleWindow> windows;  // none: the whole day
    MeasureScheduleTrigger trigger;
    MeasureScheduleMode measureMode = MeasureScheduleMode::sync;
    int roundRobinInterval = 5;  // seconds
    MeasureScheduleSleep sleep;

    bool operator==(const MeasureSchedule&) const = default;

    [[nodiscard]] static MeasureSchedule fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;

    // The snapshot kept as the shared attribute "measureSchedule" of the instrument's
    // cloud device: none when it is absent, not JSON, or not an object. Failures of the
    // attribute request and of reading a malformed object are thrown.
    [[nodiscard]] static QCoro::Task<std::optional<MeasureSchedule>> queryByPlatform(cloud::ThingsboardClient& client,
                                                                                    QString deviceId);
    // The snapshot from the attribute's value: an object, or a text holding one.
    [[nodiscard]] static std::optional<MeasureSchedule> fromPlatformValue(const Json& value);
};

}  // namespace client
