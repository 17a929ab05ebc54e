#pragma once

// Where the chart's time axis puts its labels. They read "HH:mm" in local time, so
// ticks stand on whole local minutes, at a step wide enough that no two share a label:
// a short span gets fewer ticks rather than the same minute twice.

#include <QList>
#include <QString>

namespace client {

struct TimeTick {
    qint64 ms;      // since the epoch
    QString label;  // "HH:mm", local time
};

// The ticks within [fromMs, toMs], oldest first, at most `maxTicks` (at least 1), with
// distinct labels. The step is the smallest of 1, 2, 5, 10, 15 or 30 minutes, 1, 2, 3,
// 4, 6 or 12 hours, or else whole hours, that fits; a tick that repeats an earlier label
// (a day later, or in the hour the clocks go back) is left out, and a step that would
// lose more than one is passed over. A span holding no whole minute gets one tick at
// its start.
[[nodiscard]] QList<TimeTick> timeTicks(qint64 fromMs, qint64 toMs, int maxTicks);

}  // namespace client
