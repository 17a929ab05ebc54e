#pragma once

// Reduces one long series to what a plot `columns` pixels wide can show: per pixel
// column its lowest and highest point, in time order, so peaks survive. Every row of
// the window is looked at; nothing is capped. NaN values are gaps: the result is a
// list of unbroken runs, each drawn as its own line.

#include <QList>
#include <QPointF>

namespace client {

struct ThinnedSeries {
    QList<QList<QPointF>> runs;  // x: ms since the epoch, ascending
    bool thinned = false;        // false: every point of the window is there
};

// `timesMs` newest first, `values` beside it. Keeps the points in [fromMs, toMs] and
// the one just outside each end, so lines reach the plot's edges.
[[nodiscard]] ThinnedSeries thinSeries(const QList<qint64>& timesMs, const QList<double>& values, qint64 fromMs,
                                       qint64 toMs, int columns);

}  // namespace client
