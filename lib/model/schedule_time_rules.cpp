/*
 * Turns typed times and loosely written weekdays into one canonical form and answers questions
 * about time windows. timeToMinutes is the only parser of times: validation, normalising and the
 * midnight test all build on it, so a change to what it accepts reaches each of them. Weekdays go
 * through normalizeDay one by one, and weekdayKeys fixes both their spelling and their order.
 * Input that cannot be read yields none or is dropped.
 */
#include "model/schedule_time_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace client {

const QList<QString>& weekdayKeys()
{
    static const QList<QString> keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                     QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                     QStringLiteral("sun")};
    return keys;
}

std::optional<int> timeToMinutes(const QString& text)
{
    // [0-9], not \d: other scripts' digits are no time.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    // Seconds are checked although the result drops them: "23:59:59" gives 1439, while "23:59:60"
    // and "24:00" give none.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

bool isValidTime(const QString& text)
{
    return timeToMinutes(text).has_value();
}

std::optional<QString> normalizeScheduleTime(const QString& text)
{
    const std::optional<int> minutes = timeToMinutes(text);
    if (!minutes)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(*minutes / 60, 2, 10, QLatin1Char('0')).arg(*minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<QString> normalizeScheduleTimes(const QList<QString>& texts)
{
    QList<QString> out;
    for (const QString& text : texts) {
        const std::optional<QString> time = normalizeScheduleTime(text);
        // Repeats are looked for after normalising, so "7:05" and "07:05:30" leave a single
        // "07:05".
        if (time && !out.contains(*time))
            out.append(*time);
    }
    // "HH:mm" sorts as text in time order.
    std::sort(out.begin(), out.end());
    return out;
}

bool sameScheduleTime(const QString& text, const QString& reference)
{
    const QString trimmed = text.trimmed();
    // Compares text, not time: for the reference "07:05" both "07:05" and "07:05:00" match, but
    // "7:05" and "07:05:30" do not.
    return trimmed == reference || trimmed == reference + QStringLiteral(":00");
}

std::optional<QString> normalizeDay(const Json& value)
{
    if (value.is_number()) {
        // Truncation comes before the range test, so 7.9 counts as 7 (Sunday) and 0.9 as 0 (none).
        // The cast to int below happens only for values from 1 to 7.
        const double number = std::trunc(value.get<double>());
        if (number >= 1 && number <= 7)
            return weekdayKeys().at(static_cast<int>(number) - 1);
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    // A row's position is the index into weekdayKeys, so the rows must stay in Monday-first order.
    // Texts are compared in lower case.
    static const QList<QList<QString>> accepted{
        {QStringLiteral("1"), QStringLiteral("mon"), QStringLiteral("monday")},
        {QStringLiteral("2"), QStringLiteral("tue"), QStringLiteral("tues"), QStringLiteral("tuesday")},
        {QStringLiteral("3"), QStringLiteral("wed"), QStringLiteral("wednesday")},
        {QStringLiteral("4"), QStringLiteral("thu"), QStringLiteral("thur"), QStringLiteral("thurs"),
         QStringLiteral("thursday")},
        {QStringLiteral("5"), QStringLiteral("fri"), QStringLiteral("friday")},
        {QStringLiteral("6"), QStringLiteral("sat"), QStringLiteral("saturday")},
        {QStringLiteral("7"), QStringLiteral("sun"), QStringLiteral("sunday")},
    };
    const QString text = qs(value.get<std::string>()).trimmed().toLower();
    for (int day = 0; day < accepted.size(); ++day) {
        if (accepted.at(day).contains(text))
            return weekdayKeys().at(day);
    }
    return std::nullopt;
}

std::optional<QList<QString>> normalizeDays(const std::optional<Json>& days)
{
    if (!days || !days->is_array() || days->empty())
        return std::nullopt;
    QList<QString> found;
    for (const Json& entry : *days) {
        if (const std::optional<QString> day = normalizeDay(entry))
            found.append(*day);
    }
    // Walking the week instead of the input gives order and uniqueness together: ["sun", 1, "Mon"]
    // becomes "mon", "sun".
    QList<QString> ordered;
    for (const QString& key : weekdayKeys()) {
        if (found.contains(key))
            ordered.append(key);
    }
    if (ordered.isEmpty())
        return std::nullopt;
    return ordered;
}

QList<QString> WindowDraft::normalizedDays() const
{
    if (!days || days->isEmpty())
        return weekdayKeys();
    return *days;
}

std::optional<QList<QString>> WindowDraft::daysForJson() const
{
    // The count of seven stands for the whole week, which relies on a list without repeats, as
    // normalizeDays returns it.
    if (!days || days->isEmpty() || days->size() == 7)
        return std::nullopt;
    return *days;
}

bool isCrossMidnight(const WindowDraft& window)
{
    const std::optional<int> start = timeToMinutes(window.start);
    const std::optional<int> stop = timeToMinutes(window.stop);
    // 22:00 to 06:00 compares 1320 with 360 and crosses; 08:00 to 17:00 does not. A window with an
    // unreadable time never counts as crossing.
    return start && stop && *start >= *stop;
}

}  // namespace client
