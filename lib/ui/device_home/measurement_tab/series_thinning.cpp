#include "ui/device_home/measurement_tab/series_thinning.h"

#include "ui/device_home/measurement_tab/value_extremes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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
    // A column's low and high in time order; one point when they are one row or
    // coincide exactly (QPointF's == is fuzzy).
    void addColumn(const QPointF& low, const QPointF& high, bool sameRow)
    {
        if (sameRow || (low.x() == high.x() && low.y() == high.y())) {
            add(low);
        } else if (low.x() <= high.x()) {
            add(low);
            add(high);
        } else {
            add(high);
            add(low);
        }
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
    out.addColumn(lowPoint, highPoint, low == high);
}

// The lowest and highest value put out; whether an infinity was among them.
struct SeenRange {
    double low = INFINITY;
    double high = -INFINITY;
    bool infinite = false;
};

// One series' rows of the current pixel column since its last gap: the lowest and
// highest value and where they are (the oldest on ties).
struct OpenPart {
    bool open = false;
    double low = 0;
    double high = 0;
    qsizetype lowAt = 0;
    qsizetype highAt = 0;

    void add(double v, qsizetype at)
    {
        if (!open) {
            open = true;
            low = high = v;
            lowAt = highAt = at;
            return;
        }
        if (v < low) {
            low = v;
            lowAt = at;
        }
        if (v > high) {
            high = v;
            highAt = at;
        }
    }

    // A block of rows newer than all added so far, as its rows one by one would.
    void add(const RowBlocks::Extremes& e)
    {
        if (!open) {
            open = true;
            low = e.low;
            high = e.high;
            lowAt = e.lowAt;
            highAt = e.highAt;
            return;
        }
        if (e.low < low) {
            low = e.low;
            lowAt = e.lowAt;
        }
        if (e.high > high) {
            high = e.high;
            highAt = e.highAt;
        }
    }

    // As emitColumn: low and high in time order, one point when they coincide; both
    // go into `seen`.
    void flush(const RecordRows& records, RunBuilder& out, SeenRange& seen)
    {
        if (!open)
            return;
        open = false;
        seen.infinite |= std::isinf(low) || std::isinf(high);
        seen.low = std::min(seen.low, low);
        seen.high = std::max(seen.high, high);
        const QPointF lowPoint(static_cast<qreal>(records.time(lowAt)), low);
        const QPointF highPoint(static_cast<qreal>(records.time(highAt)), high);
        out.addColumn(lowPoint, highPoint, lowAt == highAt);
    }
};

// Rows `last - 1` down to `first` into their pixel columns, oldest first: a column
// ends at the first row at or past its end (endOf), where `flushAll` puts out every
// series' part. A NaN puts out the series' part and breaks its line. A plain block
// (RowBlocks) that lies inside the column is taken whole from `blockColumns`' blocks.
// `N` series (0: `count`, known only at run time), so the usual one or two unroll.
template <int N, class EndOf, class FlushAll>
void scanColumns(const RecordRows& records, const qsizetype* offsets, const qsizetype* blockColumns,
                 qsizetype first, qsizetype last, const EndOf& endOf, OpenPart* parts, RunBuilder* outs,
                 SeenRange& seen, const FlushAll& flushAll, qsizetype count = N)
{
    const qsizetype series = N > 0 ? N : count;
    constexpr qsizetype kBlock = RowBlocks::kRows;
    const RowBlocks* blocks = records.blocks && records.blocks->rows == records.count ? records.blocks.get() : nullptr;
    int column = -1;
    qint64 columnEnd = endOf(column);
    for (qsizetype i = last - 1; i >= first;) {
        const char* row = records.base + i * records.stride;
        qint64 t;
        std::memcpy(&t, row + records.timeOffset, sizeof t);
        if (t >= columnEnd) {
            flushAll();
            while (t >= columnEnd)
                columnEnd = endOf(++column);
        }
        // The oldest row of a block: the whole block when its newest row is in this
        // column too.
        if (blocks && (i + 1) % kBlock == 0 && i + 1 - kBlock >= first) {
            const qsizetype b = i / kBlock;
            if (b < blocks->blockCount() && blocks->plain[static_cast<std::size_t>(b)]
                && records.time(i + 1 - kBlock) < columnEnd) {
                for (qsizetype j = 0; j < series; ++j)
                    parts[j].add(blocks->at(b, blockColumns[j]));
                i -= kBlock;
                continue;
            }
        }
        for (qsizetype j = 0; j < series; ++j) {
            double v;
            std::memcpy(&v, row + offsets[j], sizeof v);
            if (v != v) [[unlikely]] {
                parts[j].flush(records, outs[j], seen);
                outs[j].gap();
                continue;
            }
            parts[j].add(v, i);
        }
        --i;
    }
}

}  // namespace

QList<ThinnedSeries> thinRecords(const RecordRows& records, const QList<qsizetype>& valueColumns, qint64 fromMs,
                                 qint64 toMs, int columns, std::pair<double, double>* finite)
{
    const qsizetype series = valueColumns.size();
    QList<ThinnedSeries> result(series);
    double finiteLow = INFINITY;
    double finiteHigh = -INFINITY;
    const auto report = [&] {
        if (finite)
            *finite = {finiteLow, finiteHigh};
    };
    const qsizetype n = records.count;
    if (n == 0 || toMs < fromMs || series == 0) {
        report();
        return result;
    }
    // Newest first: the first row not newer than `bound`, and the first older than it.
    const auto search = [&](auto isBefore) {
        qsizetype lo = 0;
        qsizetype hi = n;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (isBefore(records.time(mid)))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    qsizetype first = search([toMs](qint64 t) { return t > toMs; });
    qsizetype last = search([fromMs](qint64 t) { return t >= fromMs; });
    first = std::max<qsizetype>(0, first - 1);
    last = std::min(n, last + 1);
    if (first >= last) {
        report();
        return result;
    }

    std::vector<RunBuilder> outs;
    std::vector<OpenPart> parts(static_cast<std::size_t>(series));
    std::vector<qsizetype> offsets;
    outs.reserve(static_cast<std::size_t>(series));
    for (qsizetype j = 0; j < series; ++j) {
        outs.emplace_back(result[j].runs);
        offsets.push_back(records.valueOffsets.at(valueColumns.at(j)));
    }
    columns = std::max(1, columns);
    const bool thinned = last - first > 2 * static_cast<qsizetype>(columns);
    for (ThinnedSeries& s : result)
        s.thinned = thinned;
    const double span = std::max<double>(1.0, static_cast<double>(toMs - fromMs));
    // The pixel column's end, as thinSeries draws it: before the window, each
    // column, then everything after.
    const auto endOf = [&](int c) {
        if (c >= columns)
            return std::numeric_limits<qint64>::max();
        const double edge = c < 0 ? static_cast<double>(fromMs) : static_cast<double>(fromMs) + span * (c + 1) / columns;
        return static_cast<qint64>(std::ceil(edge));
    };
    if (thinned) {
        SeenRange seen;
        const auto flushAll = [&] {
            for (qsizetype j = 0; j < series; ++j)
                parts[static_cast<std::size_t>(j)].flush(records, outs[static_cast<std::size_t>(j)], seen);
        };
        const qsizetype* at = offsets.data();
        const qsizetype* bc = valueColumns.constData();
        switch (series) {
        case 1: scanColumns<1>(records, at, bc, first, last, endOf, parts.data(), outs.data(), seen, flushAll); break;
        case 2: scanColumns<2>(records, at, bc, first, last, endOf, parts.data(), outs.data(), seen, flushAll); break;
        default:
            scanColumns<0>(records, at, bc, first, last, endOf, parts.data(), outs.data(), seen, flushAll, series);
            break;
        }
        flushAll();
        finiteLow = seen.low;
        finiteHigh = seen.high;
        // An infinity is drawn but no part of the range: read the finite values again.
        if (seen.infinite) {
            finiteLow = INFINITY;
            finiteHigh = -INFINITY;
            for (qsizetype i = first; i < last; ++i)
                for (const qsizetype offset : offsets) {
                    double v;
                    std::memcpy(&v, records.base + i * records.stride + offset, sizeof v);
                    if (std::isfinite(v)) {
                        finiteLow = std::min(finiteLow, v);
                        finiteHigh = std::max(finiteHigh, v);
                    }
                }
        }
        report();
        return result;
    }
    for (qsizetype i = last - 1; i >= first; --i) {
        for (qsizetype j = 0; j < series; ++j) {
            const double v = records.value(valueColumns.at(j), i);
            RunBuilder& out = outs[static_cast<std::size_t>(j)];
            if (std::isnan(v)) {
                out.gap();
                continue;
            }
            if (std::isfinite(v)) {
                finiteLow = std::min(finiteLow, v);
                finiteHigh = std::max(finiteHigh, v);
            }
            out.add(QPointF(static_cast<qreal>(records.time(i)), v));
        }
    }
    report();
    return result;
}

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
