/*
 * Converts a stored measuring plan into the texts and enum values of an editor form, and back.
 * Loading goes through formValuesFromSchedule, which normalizes the days of each window before
 * presetFromWindows compares them with the fixed presets. Saving goes through buildSchedule, which
 * reads all seven number texts first and builds nothing if one of them fails. Number texts are
 * read through parseInteger, so checking and saving agree on what an integer is. The functions
 * keep no state between calls and don't depend on an order of calls.
 */
#include "view_models/schedule_form_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace client {
namespace {

// QChar::isDigit would also accept the decimal digits of other scripts, which parseInteger must
// refuse.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

Json daysJson(const QList<QString>& days)
{
    Json list = Json::array();
    for (const QString& day : days)
        list.push_back(str(day));
    return list;
}

// Missing, empty and seven-entry lists all mean every day. The entries are counted and not looked
// at, so the list must hold no repeats.
bool isEveryDay(const WindowDraft& window)
{
    return !window.days || window.days->isEmpty() || window.days->size() == 7;
}

bool matches(const WindowDraft& window, const char* start, const char* stop)
{
    return isEveryDay(window) && sameScheduleTime(window.start, QString::fromLatin1(start)) &&
           sameScheduleTime(window.stop, QString::fromLatin1(stop));
}

// Strict for an input on screen, with the fallback for a hidden one.
std::optional<int> readInput(const QString& text, bool strict, int fallback)
{
    // A bad text in a hidden input must not block the save, since the user would see no field to
    // correct; the fallback stands in for it.
    if (strict)
        return parseInteger(text);
    return parseNumber(text, fallback);
}

}  // namespace

ScheduleFormValues ScheduleFormValues::initial(bool rotatable)
{
    ScheduleFormValues values;
    if (rotatable)
        values.measureMode = MeasureScheduleMode::cruise;
    return values;
}

std::optional<int> parseInteger(const QString& text)
{
    int i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // An empty text and a lone sign both end here, as neither has a digit.
    if (i == text.size())
        return std::nullopt;
    // The scan comes before toLongLong because that call ignores white space around the number and
    // would take " 12".
    for (int j = i; j < text.size(); ++j) {
        if (!isAsciiDigit(text.at(j)))
            return std::nullopt;
    }
    bool ok = false;
    // Parsing in 64 bits lets 2147483648, one past the largest int, be read exactly and then
    // refused by the range check. Longer numbers that overflow 64 bits clear `ok`.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

int parseNumber(const QString& text, int fallback)
{
    return parseInteger(text).value_or(fallback);
}

bool isNumberWithin(const QString& text, NumberBounds bounds)
{
    const std::optional<int> value = parseInteger(text);
    return value && *value >= bounds.min && *value <= bounds.max;
}

QString secondsToMinutesText(qint64 seconds)
{
    // 90 s is 1.5 and gives "2", 89 s gives "1", and 20 s rounds to 0, which the clamp lifts to
    // "1".
    const qint64 minutes = std::llround(static_cast<double>(seconds) / 60.0);
    return QString::number(std::clamp<qint64>(minutes, 1, 1440));
}

WindowPreset presetFromWindows(const QList<WindowDraft>& windows)
{
    if (windows.isEmpty())
        return WindowPreset::allDay;
    // A preset stands for exactly one window, so two windows are custom even when one of them is
    // 08:00–18:00. A window limited to certain days is custom too.
    if (windows.size() == 1 && matches(windows.first(), "08:00", "18:00"))
        return WindowPreset::daytime;
    if (windows.size() == 1 && matches(windows.first(), "20:00", "06:00"))
        return WindowPreset::night;
    return WindowPreset::custom;
}

WindowDraft defaultWindowDraft()
{
    return WindowDraft{QStringLiteral("08:00"), QStringLiteral("18:00"), std::nullopt};
}

ScheduleFormValues formValuesFromSchedule(const MeasureSchedule& plan, bool rotatable)
{
    QList<WindowDraft> windows;
    for (const MeasureScheduleWindow& window : plan.windows)
        windows.append(WindowDraft{window.start, window.stop, normalizeDays(window.days)});

    ScheduleFormValues v;
    v.enabled = plan.enabled;
    v.windowPreset = presetFromWindows(windows);
    // Filled even when a preset was recognised, so switching the form to custom starts from the
    // loaded windows and the list is not empty.
    v.customWindows = windows.isEmpty() ? QList<WindowDraft>{defaultWindowDraft()} : windows;
    // The form has no choice for an unknown trigger, so it is shown as continuous, and saving the
    // form then writes continuous.
    v.triggerType = plan.trigger.type == MeasureScheduleTriggerType::unknown ? MeasureScheduleTriggerType::continuous
                                                                             : plan.trigger.type;
    // Round robin survives on a fixed model alone. A cruise plan loaded for a fixed model falls to
    // sync, and a rotatable model gets cruise whatever the plan says.
    if (!rotatable && plan.measureMode == MeasureScheduleMode::roundRobin)
        v.measureMode = MeasureScheduleMode::roundRobin;
    else
        v.measureMode = rotatable ? MeasureScheduleMode::cruise : MeasureScheduleMode::sync;
    v.sleepEnabled = plan.sleep.enabled;
    // buildSchedule applies the same rule, so a plan with sleep on and catch-up off shows catch-up
    // on and is saved that way.
    v.catchUp = v.sleepEnabled || plan.trigger.catchUp;
    // A trigger without an interval or duration shows 3600 s as "60" minutes and 300 s, the same
    // values a new form starts with.
    v.intervalMinutes = secondsToMinutesText(plan.trigger.everySeconds.value_or(3600));
    v.durationSeconds = QString::number(plan.trigger.durationSeconds.value_or(300));
    v.minRunSeconds = QString::number(plan.trigger.minRunSeconds);
    v.roundRobinInterval = QString::number(plan.roundRobinInterval);
    v.wakeEarlySeconds = QString::number(plan.sleep.wakeEarlySeconds);
    v.minSleepSeconds = QString::number(plan.sleep.minSeconds);
    v.sleepDelaySeconds = QString::number(plan.sleep.delaySeconds);
    v.fixedTimes = normalizeScheduleTimes(plan.trigger.times);
    return v;
}

QList<MeasureScheduleWindow> buildWindows(const ScheduleFormValues& values)
{
    // The presets return fixed windows without days, which isEveryDay reads as every day. An empty
    // list means all day, matching presetFromWindows.
    switch (values.windowPreset) {
    case WindowPreset::allDay:
        return {};
    case WindowPreset::daytime:
        return {MeasureScheduleWindow{QStringLiteral("08:00"), QStringLiteral("18:00"), std::nullopt}};
    case WindowPreset::night:
        return {MeasureScheduleWindow{QStringLiteral("20:00"), QStringLiteral("06:00"), std::nullopt}};
    case WindowPreset::custom:
        break;
    }
    QList<MeasureScheduleWindow> windows;
    for (const WindowDraft& draft : values.customWindows) {
        if (!isValidTime(draft.start) || !isValidTime(draft.stop))
            continue;
        MeasureScheduleWindow window{draft.start, draft.stop, std::nullopt};
        // When the draft yields no days, the window keeps its unset value instead of an empty
        // array.
        if (const std::optional<QList<QString>> days = draft.daysForJson())
            window.days = daysJson(*days);
        windows.append(window);
    }
    return windows;
}

std::optional<MeasureSchedule> buildSchedule(const ScheduleFormValues& values, bool rotatable)
{
    // The minimum run time has no condition for being shown, so its text must parse whatever the
    // trigger.
    const std::optional<int> minRun = parseInteger(values.minRunSeconds);
    // The 0 used for a hidden interval or duration never reaches the plan: the switch below copies
    // these values just for the triggers that show them.
    const std::optional<int> every = readInput(values.intervalMinutes, values.showsInterval(), 0);
    const std::optional<int> duration = readInput(values.durationSeconds, values.showsDuration(), 0);
    // Unlike the two above, these fallbacks do reach the plan. A hidden round robin text of "abc"
    // is saved as 5, while a hidden "12" is still saved as 12.
    const std::optional<int> roundRobin = readInput(values.roundRobinInterval, values.showsRoundRobin(), 5);
    const std::optional<int> wakeEarly = readInput(values.wakeEarlySeconds, values.sleepEnabled, 180);
    const std::optional<int> minSleep = readInput(values.minSleepSeconds, values.sleepEnabled, 300);
    const std::optional<int> delay = readInput(values.sleepDelaySeconds, values.sleepEnabled, 3);
    if (!minRun || !every || !duration || !roundRobin || !wakeEarly || !minSleep || !delay)
        return std::nullopt;

    MeasureScheduleTrigger trigger;
    // Just the fields of the chosen trigger are set, so times left over in the form don't end up
    // in an interval plan.
    switch (values.triggerType) {
    case MeasureScheduleTriggerType::interval:
        trigger.type = MeasureScheduleTriggerType::interval;
        // The form holds minutes and the plan seconds: "60" becomes 3600.
        trigger.everySeconds = *every * 60;
        trigger.durationSeconds = *duration;
        break;
    case MeasureScheduleTriggerType::times:
        trigger.type = MeasureScheduleTriggerType::times;
        trigger.times = normalizeScheduleTimes(values.fixedTimes);
        trigger.durationSeconds = *duration;
        break;
    default:
        trigger.type = MeasureScheduleTriggerType::continuous;
        break;
    }
    trigger.catchUp = values.sleepEnabled || values.catchUp;
    trigger.minRunSeconds = *minRun;

    MeasureSchedule plan;
    plan.enabled = values.enabled;
    plan.windows = buildWindows(values);
    plan.trigger = trigger;
    plan.measureMode = rotatable ? MeasureScheduleMode::cruise : values.measureMode;
    plan.roundRobinInterval = *roundRobin;
    // The values are matched by position, and three of them are plain integers, so a swapped pair
    // would still compile.
    plan.sleep = MeasureScheduleSleep{values.sleepEnabled, *wakeEarly, *minSleep, *delay};
    return plan;
}

QList<QString> addFixedTime(const QList<QString>& times, const QString& time)
{
    const std::optional<QString> normalized = normalizeScheduleTime(time);
    if (!normalized)
        return times;
    QList<QString> next = times;
    next.append(*normalized);
    // Normalizing before the size check means that adding a time already in a full list leaves it
    // full, with nothing cut off.
    next = normalizeScheduleTimes(next);
    if (next.size() > kMaxFixedTimes)
        next.resize(kMaxFixedTimes);
    return next;
}

}  // namespace client
