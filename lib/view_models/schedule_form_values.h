#pragma once

// What the schedule editor form holds, and the two conversions between it and the
// plan the instrument keeps: a loaded plan into form values (presets recognised,
// numbers as the texts the inputs show) and the form back into the plan Save sends.
// The number inputs are kept as their texts, so a text the user left invalid in a
// hidden row survives and only the rows on screen are read strictly.

#include "instrument/rpc/measure_schedule.h"
#include "model/schedule_time_rules.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

enum class WindowPreset { allDay, daytime, night, custom };

inline constexpr int kMaxCustomWindows = 16;
inline constexpr int kMaxFixedTimes = 288;

// Inclusive bounds of a number input.
struct NumberBounds {
    int min;
    int max;
};

inline constexpr NumberBounds kIntervalMinutesBounds{1, 1440};
inline constexpr NumberBounds kDurationBounds{1, 86400};
inline constexpr NumberBounds kMinRunBounds{1, 86400};
inline constexpr NumberBounds kRoundRobinBounds{1, 3600};
inline constexpr NumberBounds kWakeEarlyBounds{0, 65535};
inline constexpr NumberBounds kMinSleepBounds{0, 65535};
inline constexpr NumberBounds kSleepDelayBounds{0, 300};

struct ScheduleFormValues {
    bool enabled = false;
    WindowPreset windowPreset = WindowPreset::allDay;
    QList<WindowDraft> customWindows;
    MeasureScheduleTriggerType triggerType = MeasureScheduleTriggerType::continuous;
    QList<QString> fixedTimes;  // "HH:mm"
    bool catchUp = true;
    MeasureScheduleMode measureMode = MeasureScheduleMode::sync;
    bool sleepEnabled = false;
    QString intervalMinutes = QStringLiteral("60");
    QString durationSeconds = QStringLiteral("300");
    QString minRunSeconds = QStringLiteral("60");
    QString roundRobinInterval = QStringLiteral("5");
    QString wakeEarlySeconds = QStringLiteral("180");
    QString minSleepSeconds = QStringLiteral("300");
    QString sleepDelaySeconds = QStringLiteral("3");

    bool operator==(const ScheduleFormValues&) const = default;

    // A new form: the defaults above, the mode Cruise for a rotatable model.
    [[nodiscard]] static ScheduleFormValues initial(bool rotatable);

    // Which inputs are on screen, and so validated and read strictly.
    [[nodiscard]] bool showsInterval() const { return triggerType == MeasureScheduleTriggerType::interval; }
    [[nodiscard]] bool showsDuration() const
    {
        return triggerType == MeasureScheduleTriggerType::interval || triggerType == MeasureScheduleTriggerType::times;
    }
    [[nodiscard]] bool showsRoundRobin() const { return measureMode == MeasureScheduleMode::roundRobin; }
};

// The integer of a decimal text (an optional sign, ASCII digits, nothing else, in
// range of int); none otherwise.
[[nodiscard]] std::optional<int> parseInteger(const QString& text);
// The integer of the text, or `fallback` when it is not one.
[[nodiscard]] int parseNumber(const QString& text, int fallback);
// Whether the text is an integer within the bounds.
[[nodiscard]] bool isNumberWithin(const QString& text, NumberBounds bounds);

// Seconds as whole minutes, halves away from zero, limited to 1 … 1440.
[[nodiscard]] QString secondsToMinutesText(qint64 seconds);

// The preset that loaded windows stand for: none all day; one every-day window of
// 08:00–18:00 or 20:00–06:00 daytime or night; anything else custom.
[[nodiscard]] WindowPreset presetFromWindows(const QList<WindowDraft>& windows);

// The form values that show `plan`; the mode follows the model (Cruise on a
// rotatable one, never Cruise on a fixed one), and low power keeps catch-up on.
[[nodiscard]] ScheduleFormValues formValuesFromSchedule(const MeasureSchedule& plan, bool rotatable);

// The windows of the preset; custom windows with an invalid time are left out.
[[nodiscard]] QList<MeasureScheduleWindow> buildWindows(const ScheduleFormValues& values);

// The plan the form describes; none when an input on screen is not an integer
// (validation stops that before a save gets here).
[[nodiscard]] std::optional<MeasureSchedule> buildSchedule(const ScheduleFormValues& values, bool rotatable);

// `times` with one more time: sorted, without repeats, at most 288; an invalid
// time adds nothing.
[[nodiscard]] QList<QString> addFixedTime(const QList<QString>& times, const QString& time);

// One 08:00–18:00 window on every day: what a new custom window starts as.
[[nodiscard]] WindowDraft defaultWindowDraft();

}  // namespace client
