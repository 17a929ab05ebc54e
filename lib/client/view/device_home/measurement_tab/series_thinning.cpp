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
    const double span = std::max<double>(1.0, static_cast<double>(toMs - fromMs));
    const auto columnOf = [&](qint64 t) {
        const double c = std::floor(static_cast<double>(t - fromMs) / span * columns);
        return static_cast<qint64>(std::clamp(c, -1.0, static_cast<double>(columns)));
    };
    Column column;
    qint64 current = 0;
    bool started = false;
    for (qsizetype i = last - 1; i >= first; --i) {
        const double v = values.at(i);
        if (std::isnan(v)) {
            column.flush(out);
            out.gap();
            continue;
        }
        const qint64 c = columnOf(timesMs.at(i));
        if (started && c != current)
            column.flush(out);
        current = c;
        started = true;
        column.take(QPointF(static_cast<qreal>(timesMs.at(i)), v));
    }
    column.flush(out);
    return result;
}

}  // namespace client
