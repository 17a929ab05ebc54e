#include "ui/device_home/measurement_tab/series_thinning.h"

#include "ui/device_home/measurement_tab/value_extremes.h"

#include <algorithm>
#include <cmath>

namespace client {
namespace {

// Collects one run at a time; a column's low and high go in time order.
class RunBuilder {
public:
    explicit RunBuilder(QList<QList<QPointF>>& runs) : _runs(runs) {}

    void add(const QPointF& p)
    {
        if (!_open) {
            _runs.append(QList<QPointF>());
            _open = true;
        }
        _runs.last().append(p);
    }
    void gap()
    {
        _open = false;
    }

private:
    QList<QList<QPointF>>& _runs;
    bool _open = false;
};

// Puts out the lowest and highest row of rows `from` down to `to` (oldest first),
// none of them NaN, in time order; ties keep the oldest row. `e` their extremes.
void emitColumn(const qint64* times, const double* v, qsizetype from, qsizetype to, const Extremes& e,
                RunBuilder& out)
{
    if (from < to)
        return;
    // Both values are there, so each search ends without a bound check.
    qsizetype low = from;
    while (v[low] != e.low)
        --low;
    qsizetype high = from;
    while (v[high] != e.high)
        --high;
    const QPointF lowPoint(static_cast<qreal>(times[low]), v[low]);
    const QPointF highPoint(static_cast<qreal>(times[high]), v[high]);
    if (low == high || (lowPoint.x() == highPoint.x() && lowPoint.y() == highPoint.y())) {
        out.add(lowPoint);
    } else if (lowPoint.x() <= highPoint.x()) {
        out.add(lowPoint);
        out.add(highPoint);
    } else {
        out.add(highPoint);
        out.add(lowPoint);
    }
}

}  // namespace

ThinnedSeries thinSeries(const QList<qint64>& timesMs, const QList<double>& values, qint64 fromMs, qint64 toMs,
                         int columns)
{
    ThinnedSeries result;
    const qsizetype n = timesMs.size();
    if (n == 0 || toMs < fromMs)
        return result;
    // Newest first: [first, last) is the window, widened by one row at each end.
    const auto newer = [](qint64 a, qint64 b) { return a > b; };
    qsizetype first = std::lower_bound(timesMs.begin(), timesMs.end(), toMs, newer) - timesMs.begin();
    qsizetype last = std::upper_bound(timesMs.begin(), timesMs.end(), fromMs, newer) - timesMs.begin();
    first = std::max<qsizetype>(0, first - 1);
    last = std::min(n, last + 1);
    if (first >= last)
        return result;

    RunBuilder out(result.runs);
    const qsizetype count = last - first;
    columns = std::max(1, columns);
    if (count <= 2 * static_cast<qsizetype>(columns)) {
        for (qsizetype i = last - 1; i >= first; --i) {
            const double v = values.at(i);
            if (std::isnan(v))
                out.gap();
            else
                out.add(QPointF(static_cast<qreal>(timesMs.at(i)), v));
        }
        return result;
    }

    result.thinned = true;
    // Column c holds the times in [from + c × span / columns, from + (c + 1) × span / columns);
    // the two rows beyond the window get columns of their own. Each column's rows are
    // found by a search over the times, so the scan itself only reads values.
    const double span = std::max<double>(1.0, static_cast<double>(toMs - fromMs));
    const qint64* times = timesMs.constData();
    const double* v = values.constData();
    const auto newerThan = [](qint64 a, qint64 b) { return a > b; };
    qsizetype i = last - 1;  // the oldest row left
    for (int c = -1; c <= columns && i >= first; ++c) {
        // Rows older than the column's end: indices above `stop`.
        qsizetype stop = first - 1;
        if (c < columns) {
            const double edge = c < 0 ? static_cast<double>(fromMs)
                                      : static_cast<double>(fromMs) + span * (c + 1) / columns;
            const auto end = static_cast<qint64>(std::ceil(edge));
            // The first index (newest first) whose time is older than `end`: galloping
            // back from the oldest row left, so the search stays near the column.
            qsizetype lo = first;
            qsizetype hi = i + 1;
            for (qsizetype step = 1; hi - step > first; step *= 2) {
                const qsizetype probe = hi - step;
                if (times[probe] >= end) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
            }
            stop = std::lower_bound(times + lo, times + hi, end - 1, newerThan) - times - 1;
            stop = std::max(stop, first - 1);
        }
        // The next column lies just below this one, against the direction the
        // processor fetches ahead by itself: ask for it now.
        for (qsizetype p = stop; p > stop - (i - stop) && p >= first; p -= 8)
            __builtin_prefetch(v + p);
        if (i > stop) {
            const Extremes e = valueExtremes(v + stop + 1, i - stop);
            if (!e.nan) {
                emitColumn(times, v, i, stop + 1, e, out);
                i = stop;
            }
        }
        // NaN rows are gaps: they split the column, each part keeping its own extremes.
        while (i > stop) {
            qsizetype gap = i;
            while (gap > stop && !std::isnan(v[gap]))
                --gap;
            emitColumn(times, v, i, gap + 1, valueExtremes(v + gap + 1, i - gap), out);
            i = gap;
            if (i > stop) {
                out.gap();
                --i;
            }
        }
    }
    return result;
}

}  // namespace client
