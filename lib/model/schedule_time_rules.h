#pragma once

// Times of day and weekdays as the instrument's schedule writes them: times "HH:mm"
// (seconds accepted and ignored), weekday keys "mon" … "sun". Pure functions; the
// schedule editor's presets, custom windows and fixed times all go through them.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// "mon" … "sun", Monday first.
[[nodiscard]] const QList<QString>& weekdayKeys();

// Minutes of the day of a trimmed "H:mm", "HH:mm" or "HH:mm:ss" (ASCII digits only,
// each part in range); none for anything else.
[[nodiscard]] std::optional<int> timeToMinutes(const QString& text);
[[nodiscard]] bool isValidTime(const QString& text);
// "HH:mm" of a valid time ("7:05:30" gives "07:05"); none for an invalid one.
[[nodiscard]] std::optional<QString> normalizeScheduleTime(const QString& text);
// Each entry normalised, invalid ones and repeats dropped, sorted by time of day.
[[nodiscard]] QList<QString> normalizeScheduleTimes(const QList<QString>& texts);
// The trimmed text is `reference` or `reference` followed by ":00".
[[nodiscard]] bool sameScheduleTime(const QString& text, const QString& reference);

// A weekday key from a number 1–7 (truncated) or from one of the accepted texts
// ("1", "mon", "monday", "tues", "thurs" …, any case); none otherwise ("0" too).
[[nodiscard]] std::optional<QString> normalizeDay(const Json& value);
// The weekdays of a list in week order without repeats; none for no list, an empty
// one, or one that names no day.
[[nodiscard]] std::optional<QList<QString>> normalizeDays(const std::optional<Json>& days);

// One custom time window as the user edits it; times are kept as typed.
struct WindowDraft {
    QString start;
    QString stop;
    std::optional<QList<QString>> days;  // none: every day

    bool operator==(const WindowDraft&) const = default;

    // The days, all seven when none or empty.
    [[nodiscard]] QList<QString> normalizedDays() const;
    // What the plan carries: none for none, empty or all seven days.
    [[nodiscard]] std::optional<QList<QString>> daysForJson() const;
};

// Both times valid and the start not before the end: the window ends the next day
// (equal times included).
[[nodiscard]] bool isCrossMidnight(const WindowDraft& window);

}  // namespace client
