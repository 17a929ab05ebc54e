#include "client/view/device_home/measurement_tab/series_thinning.h"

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

struct Column {
    bool any = false;
    QPointF low, high;

    void take(const QPointF& p)
    {
        if (!any) {
            low = high = p;
            any = true;
            return;
        }
        if (p.y() < low.y())
            low = p;
        if (p.y() > high.y())
            high = p;
    }
    void flush(RunBuilder& out)
    {
        if (!any)
            return;
        if (low.x() == high.x() && low.y() == high.y()) {
            out.add(low);
        } else if (low.x() <= high.x()) {
            out.add(low);
            out.add(high);
        } else {
            out.add(high);
            out.add(low);
        }
        any = false;
    }
};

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
    // found by a binary search, so the scan itself only compares values.
    const double span = std::max<double>(1.0, static_cast<double>(toMs - fromMs));
    const qint64* times = timesMs.constData();
    const double* v = values.constData();
    const auto newerThan = [](qint64 a, qint64 b) { return a > b; };
    Column column;
    qsizetype i = last - 1;  // the oldest row left
    for (int c = -1; c <= columns && i >= first; ++c) {
        // Rows older than the column's end: indices above `stop`.
        qsizetype stop = first - 1;
        if (c < columns) {
            const double edge = c < 0 ? static_cast<double>(fromMs)
                                      : static_cast<double>(fromMs) + span * (c + 1) / columns;
            const auto end = static_cast<qint64>(std::ceil(edge));
            // The first index (newest first) whose time is older than `end`.
            stop = std::lower_bound(times + first, times + i + 1, end - 1, newerThan) - times - 1;
            stop = std::max(stop, first - 1);
        }
        for (; i > stop; --i) {
            if (std::isnan(v[i])) {
                column.flush(out);
                out.gap();
                continue;
            }
            column.take(QPointF(static_cast<qreal>(times[i]), v[i]));
        }
        column.flush(out);
    }
    return result;
}

}  // namespace client
