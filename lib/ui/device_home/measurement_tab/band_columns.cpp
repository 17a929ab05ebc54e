/*
 * Turns a line of points into bars one unit wide, one for each whole column it crosses, thickened
 * by halfWidth above and below. The run is first cut to the window, then each segment widens the
 * spans of its columns, and the spans become rectangles. Points must come in ascending x.
 */
#include "ui/device_home/measurement_tab/band_columns.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace client {
namespace {

struct Span {
    // Starts inverted, so the first height taken sets both ends.
    qreal top = INFINITY;
    qreal bottom = -INFINITY;

    void take(qreal y)
    {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The part of the run between `left` and `right`: the rows just beyond a window's
// ends may lie far outside the plot.
QList<QPointF> clipped(const QList<QPointF>& points, qreal left, qreal right)
{
    QList<QPointF> out;
    out.reserve(points.size());
    // Called only when x lies strictly between the two points, so the divisor is not zero.
    const auto cut = [](const QPointF& p, const QPointF& q, qreal x) {
        return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF& q = points.at(i);
        const bool inside = q.x() >= left && q.x() <= right;
        if (i > 0) {
            const QPointF& p = points.at(i - 1);
            // One segment may cross the whole window and give both cuts, left first. From (-10, 0)
            // to (30, 40) with the window 0 to 20 they are (0, 10) and (20, 30).
            if (p.x() < left && q.x() > left)
                out << cut(p, q, left);
            if (p.x() < right && q.x() > right)
                out << cut(p, q, right);
        }
        if (inside)
            out << q;
    }
    return out;
}

}  // namespace

QList<QRectF> bandColumns(const QList<QPointF>& run, qreal halfWidth, qreal left, qreal right)
{
    const QList<QPointF> points = clipped(run, left, right);
    if (points.isEmpty())
        return {};
    const auto first = static_cast<qint64>(std::floor(points.first().x()));
    const auto last = static_cast<qint64>(std::floor(points.last().x()));
    std::vector<Span> spans(static_cast<std::size_t>(last - first + 1));
    const auto span = [&](qint64 column) -> Span& { return spans[static_cast<std::size_t>(column - first)]; };
    // Gives a run of a single point its bar, of height 2 * halfWidth, as the loop below does not
    // run for it.
    span(first).take(points.first().y());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& p = points.at(i - 1);
        const QPointF& q = points.at(i);
        const auto c0 = static_cast<qint64>(std::floor(p.x()));
        const auto c1 = static_cast<qint64>(std::floor(q.x()));
        // Also catches vertical segments, whose equal x values would make the slope below divide
        // by zero.
        if (c0 == c1) {
            span(c0).take(p.y());
            span(c0).take(q.y());
            continue;
        }
        // A segment over several columns reaches, in each, the heights at the
        // column's edges (or its own ends).
        const qreal slope = (q.y() - p.y()) / (q.x() - p.x());
        const auto at = [&](qreal x) { return p.y() + slope * (std::clamp(x, p.x(), q.x()) - p.x()); };
        // From (0.5, 0) to (2.5, 4) the slope is 2: column 0 takes 0 to 1, column 1 takes 1 to 3
        // and column 2 takes 3 to 4. Neighbours share their edge height, so the band has no gaps.
        for (qint64 c = c0; c <= c1; ++c) {
            span(c).take(at(static_cast<qreal>(c)));
            span(c).take(at(static_cast<qreal>(c + 1)));
        }
    }
    QList<QRectF> bars;
    bars.reserve(static_cast<qsizetype>(spans.size()));
    for (qint64 c = first; c <= last; ++c) {
        const Span& s = span(c);
        bars.append(QRectF(static_cast<qreal>(c), s.top - halfWidth, 1, s.bottom - s.top + 2 * halfWidth));
    }
    return bars;
}

}  // namespace client
