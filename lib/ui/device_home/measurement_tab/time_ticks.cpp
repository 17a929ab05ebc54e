#include "ui/device_home/measurement_tab/time_ticks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace client {
namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
// Each divides a day, so the ticks keep their clock times from one day to the next.
constexpr std::array<qint64, 12> kStepsMin{1, 2, 5, 10, 15, 30, 60, 120, 180, 240, 360, 720};
// Past them, whole hours: a day or a multiple of it would only repeat labels.
constexpr qint64 kFirstHourStep = 13;

QString label(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

// The first multiple of `stepMs` in local time (`offsetMs` ahead of UTC) not before `ms`.
qint64 firstOnStep(qint64 ms, qint64 offsetMs, qint64 stepMs)
{
    const qint64 local = ms + offsetMs;
    qint64 rest = local % stepMs;
    if (rest < 0)
        rest += stepMs;
    const qint64 aligned = local - rest;
    return (aligned < local ? aligned + stepMs : aligned) - offsetMs;
}

// None when the step gives too many ticks or loses more than one to a repeated label.
std::optional<QList<TimeTick>> ticksOf(qint64 from, qint64 to, qint64 offsetMs, qint64 stepMs, int maxTicks)
{
    const qint64 first = firstOnStep(from, offsetMs, stepMs);
    if (first > to)
        return QList<TimeTick>{};
    if ((to - first) / stepMs + 1 > maxTicks)
        return std::nullopt;
    QList<TimeTick> ticks;
    QSet<QString> seen;
    int repeated = 0;
    for (qint64 t = first; t <= to; t += stepMs) {
        QString text = label(t);
        if (seen.contains(text)) {
            if (++repeated > 1)
                return std::nullopt;
            continue;
        }
        seen.insert(text);
        ticks.append(TimeTick{t, std::move(text)});
    }
    return ticks;
}

}  // namespace

QList<TimeTick> timeTicks(qint64 fromMs, qint64 toMs, int maxTicks)
{
    maxTicks = std::max(1, maxTicks);
    // Steps are aligned in the local time of the start; a change of offset inside the
    // span shifts the later ticks, which still fall on whole minutes.
    const qint64 offset = static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(fromMs).offsetFromUtc()) * 1000;
    std::optional<QList<TimeTick>> ticks;
    for (const qint64 step : kStepsMin) {
        ticks = ticksOf(fromMs, toMs, offset, step * kMinuteMs, maxTicks);
        if (ticks)
            break;
    }
    // A step under span / (maxTicks + 1) gives too many ticks anyway.
    const qint64 hours = std::max(kFirstHourStep, (toMs - fromMs) / kHourMs / (maxTicks + 1));
    for (qint64 step = hours; !ticks; ++step)
        ticks = ticksOf(fromMs, toMs, offset, step * kHourMs, maxTicks);
    if (ticks->isEmpty())
        ticks->append(TimeTick{fromMs, label(fromMs)});
    return *ticks;
}

}  // namespace client
