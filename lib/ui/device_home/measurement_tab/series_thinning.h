#pragma once

// Reduces one long series to what a plot `columns` pixels wide can show: per pixel
// column its lowest and highest point, in time order, so peaks survive. Every row of
// the window is looked at; nothing is capped. NaN values are gaps: the result is a
// list of unbroken runs, each drawn as its own line.

#include "ui/device_home/measurement_tab/data_view_inputs.h"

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

// As thinSeries for each of `valueColumns` of `records` (newest first), all in one
// pass over the records. `finite` gets the lowest and highest finite value of those
// columns among the rows looked at (low > high: none).
[[nodiscard]] QList<ThinnedSeries> thinRecords(const RecordRows& records, const QList<qsizetype>& valueColumns,
                                               qint64 fromMs, qint64 toMs, int columns,
                                               std::pair<double, double>* finite = nullptr);

}  // namespace client
