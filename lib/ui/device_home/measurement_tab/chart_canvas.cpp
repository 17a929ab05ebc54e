/*
 * Draws rows as lines over a time axis and answers wheel, drag and hover. New data, zoom, pan and
 * resize all end in _redraw, which thins the visible series to the plot's width, settles the value
 * range, moves the axes and then splits the result: short series become chart series, thinned ones
 * become bands that drawForeground paints. `_zoom` holds a narrowed span; without it the full span
 * of the rows is shown. The selection is a row index shared by crosshair and tooltip, and changing
 * it repaints the view without rebuilding any line.
 */
#include "ui/device_home/measurement_tab/chart_canvas.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/measurement_tab/band_columns.h"
#include "ui/device_home/measurement_tab/series_thinning.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace client {
namespace {

// Both the narrowest span a zoom can reach and the width given to rows that share a single time.
constexpr qint64 kMinSpanMs = 1000;
constexpr int kMaxTimeTicks = 6;
constexpr qreal kLineWidth = 2;
constexpr qreal kMarkSize = 5;

// Lines drawn by the chart carry every point of their window, so they get marks.
QXYSeries* makeLine(const QColor& color)
{
    auto* series = new QSplineSeries;
    QPen pen(color);
    pen.setWidthF(kLineWidth);
    series->setPen(pen);
    series->setColor(color);
    series->setPointsVisible(true);
    series->setMarkerSize(kMarkSize);
    return series;
}

}  // namespace

ChartCanvas::ChartCanvas(QWidget* parent)
    : QChartView(new QChart, parent), _time(new QCategoryAxis), _value(new QValueAxis)
{
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive only while a button is held, and hovering would select
    // nothing.
    setMouseTracking(true);
    // A left drag pans here, so the view's own selection rectangle has to stay off.
    setRubberBand(QChartView::NoRubberBand);
    chart()->legend()->hide();
    chart()->setMargins(QMargins(4, 4, 4, 4));
    // Puts each label at the end value of its category, which is where _placeTimeTicks puts the
    // tick.
    _time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    _value->setLabelFormat(QStringLiteral("%.2f"));
    chart()->addAxis(_time, Qt::AlignBottom);
    chart()->addAxis(_value, Qt::AlignLeft);
    _applyLook();
}

void ChartCanvas::changeEvent(QEvent* event)
{
    // The axes and the background hold copies of the palette's brushes, so a palette change has to
    // be applied to them again.
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyLook();
}

// The chart library paints its own light look; the theme's roles replace it.
void ChartCanvas::_applyLook()
{
    const QPalette& p = palette();
    // The view's background is the chart's: a second fill of the whole area under it
    // would only cost time.
    setBackgroundBrush(p.base());
    chart()->setBackgroundVisible(false);
    chart()->setPlotAreaBackgroundVisible(false);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(_time), static_cast<QAbstractAxis*>(_value)}) {
        axis->setLabelsBrush(p.text());
        axis->setLinePen(QPen(p.color(QPalette::Mid)));
        axis->setGridLinePen(QPen(p.color(QPalette::Mid)));
        axis->setTitleBrush(p.text());
    }
    viewport()->update();
}

// The zoom is kept across new data, and so is the selection as long as its index still exists. An
// index past the new end must go before drawing, since drawForeground reads that row's time.
void ChartCanvas::setData(DataRows rows, QList<Field> fields, QList<qsizetype> visible,
                          std::optional<ValueRange> range)
{
    _rows = std::move(rows);
    _fields = std::move(fields);
    _visible = std::move(visible);
    _range = range;
    _rangePending = false;
    if (_selected && *_selected >= _rows.size())
        _selected.reset();
    _redraw();
}

void ChartCanvas::setData(DataRows rows, QList<Field> fields, QList<qsizetype> visible)
{
    _rows = std::move(rows);
    _fields = std::move(fields);
    _visible = std::move(visible);
    // The range is left open for _redraw, which can often get it from the pass that thins the
    // rows.
    _range.reset();
    _rangePending = true;
    if (_selected && *_selected >= _rows.size())
        _selected.reset();
    _redraw();
}

QList<QList<QPointF>> ChartCanvas::bandRuns() const
{
    QList<QList<QPointF>> all;
    for (const Band& band : _bands)
        all.append(band.runs);
    return all;
}

QList<QXYSeries*> ChartCanvas::lines() const
{
    QList<QXYSeries*> all;
    for (const auto& runs : _lines)
        all.append(runs);
    return all;
}

// Rows are newest first, so the first and last give the span without a scan. The result always has
// a width: no rows give 0 to 1, and a single time of 5000 gives 4500 to 5500.
std::pair<qint64, qint64> ChartCanvas::_fullRange() const
{
    if (_rows.isEmpty())
        return {0, 1};
    const qint64 newest = _rows.timeAt(0);
    const qint64 oldest = _rows.timeAt(_rows.size() - 1);
    if (newest == oldest)
        return {oldest - kMinSpanMs / 2, newest + kMinSpanMs / 2};
    return {std::min(oldest, newest), std::max(oldest, newest)};
}

std::pair<qint64, qint64> ChartCanvas::shownRange() const
{
    return _zoom.value_or(_fullRange());
}

// While the chart has no usable plot area, the viewport's width stands in; the result is at least
// 1.
int ChartCanvas::_plotColumns() const
{
    const qreal plot = chart()->plotArea().width();
    return std::max(1, static_cast<int>(plot > 1 ? plot : viewport()->width()));
}

void ChartCanvas::_redraw()
{
    const auto [from, to] = shownRange();
    const int columns = _plotColumns();

    // Thinned first: the value axis may follow the drawn points.
    QList<ThinnedSeries> thinned;
    thinned.reserve(_visible.size());
    // Starts reversed, so `low <= high` holds only after a point has been seen.
    double low = INFINITY;
    double high = -INFINITY;
    QStringList titles;
    for (const qsizetype column : _visible)
        titles << _fields.at(column).label;
    if (_rows.records) {
        std::pair<double, double> finite;
        thinned = thinRecords(*_rows.records, _visible, from, to, columns, &finite);
        // Unzoomed, every row was read: their range came with the drawing.
        if (_rangePending && !_zoom) {
            _range = paddedRange(finite.first, finite.second);
            _rangePending = false;
        }
    } else {
        for (const qsizetype column : _visible)
            thinned.append(thinSeries(_rows.timesMs, _rows.values.at(column), from, to, columns));
    }
    // Still open for rows held as columns, and for records while zoomed: thinning then covers the
    // shown span, but the shared range needs all rows.
    if (_rangePending) {
        _range = sharedValueRange(_rows, _visible);
        _rangePending = false;
    }
    // With no range given, the axis follows the points that will be drawn, so it can change with
    // each zoom or pan.
    if (!_range)
        for (const ThinnedSeries& series : thinned)
            for (const QList<QPointF>& run : series.runs)
                for (const QPointF& p : run) {
                    low = std::min(low, p.y());
                    high = std::max(high, p.y());
                }
    // No points leave 0 to 1. A flat line at 4 gets 4 to 5, as an axis needs some height.
    std::pair<double, double> valueRange{0, 1};
    if (_range)
        valueRange = {_range->min, _range->max};
    else if (low <= high)
        valueRange = {low, low == high ? low + 1 : high};

    // Each axis change lays out every line again, so the lines are emptied before the
    // axes move and filled once after.
    const bool timeMoves = _time->min() != static_cast<double>(from) || _time->max() != static_cast<double>(to);
    // Compared with the last request, not with the axis: applyNiceNumbers widens the axis, so its
    // own limits would look changed on each redraw. The empty request at the start makes the first
    // redraw set the range.
    const bool valueMoves = _valueRequest != valueRange;
    if (timeMoves || valueMoves)
        for (const auto& runs : _lines)
            for (QXYSeries* s : runs)
                s->clear();
    if (timeMoves) {
        _time->setRange(static_cast<double>(from), static_cast<double>(to));
        _placeTimeTicks(from, to);
    }
    if (valueMoves) {
        _valueRequest = valueRange;
        _value->setRange(valueRange.first, valueRange.second);
        if (_range || low <= high)
            _value->applyNiceNumbers();
    }
    _value->setTitleText(titles.join(QStringLiteral(" / ")));
    _time->setTitleText(l10n::AppL10n::of().dvTime());

    // `_lines` holds one entry per visible series. Removing a series from the chart hands its
    // ownership back, hence the delete.
    while (_lines.size() > _visible.size()) {
        for (QXYSeries* s : _lines.takeLast()) {
            chart()->removeSeries(s);
            delete s;
        }
    }
    _lines.resize(_visible.size());
    _bands.clear();
    for (qsizetype v = 0; v < _visible.size(); ++v) {
        const Field& field = _fields.at(_visible.at(v));
        ThinnedSeries& thin = thinned[v];
        const bool smooth = !thin.thinned;
        QList<QXYSeries*>& runs = _lines[v];
        // A thinned series is painted by the canvas itself (drawForeground).
        const qsizetype kept = smooth ? thin.runs.size() : 0;
        // The runs are moved out, which is fine because `kept` is 0 for a thinned series and
        // nothing below reads them.
        if (!smooth)
            _bands.append(Band{field.color, std::move(thin.runs)});
        // Drops lines left over from the last drawing: all of them when a series has just become
        // thinned, or the surplus when it now has fewer gaps.
        while (runs.size() > kept) {
            QXYSeries* s = runs.takeLast();
            chart()->removeSeries(s);
            delete s;
        }
        for (qsizetype r = 0; r < kept; ++r) {
            // A line of the right colour is reused and just gets new points, which saves adding it
            // and attaching its axes again.
            const bool fits = r < runs.size() && runs[r]->color() == field.color;
            if (!fits) {
                QXYSeries* made = makeLine(field.color);
                if (r < runs.size()) {
                    chart()->removeSeries(runs[r]);
                    delete runs[r];
                    runs[r] = made;
                } else {
                    runs.append(made);
                }
                // The series must belong to the chart before an axis can be attached to it.
                chart()->addSeries(made);
                made->attachAxis(_time);
                made->attachAxis(_value);
            }
            runs[r]->replace(thin.runs.at(r));
        }
    }
    viewport()->update();
}

void ChartCanvas::_placeTimeTicks(qint64 from, qint64 to)
{
    QList<TimeTick> ticks = timeTicks(from, to, kMaxTimeTicks);
    const auto same = [](const TimeTick& a, const TimeTick& b) { return a.ms == b.ms && a.label == b.label; };
    // A pan or zoom that leaves the ticks as they are skips rebuilding the categories.
    if (std::equal(ticks.begin(), ticks.end(), _ticks.begin(), _ticks.end(), same))
        return;
    for (const QString& label : _time->categoriesLabels())
        _time->remove(label);
    // The first category ends on the first tick; its start draws a grid line too, so it
    // stands a millisecond before, on the same pixel.
    _time->setStartValue(static_cast<double>(ticks.first().ms - 1));
    for (const TimeTick& tick : ticks)
        _time->append(tick.label, static_cast<double>(tick.ms));
    _ticks = std::move(ticks);
}

// Scales the shown span around the time under `atX`, which keeps its place on screen. Showing 0 to
// 10000 with the pointer a quarter in, a factor of 0.8 gives a span of 8000 and a start of 2500 -
// 0.25 * 8000 = 500; 2500 is still a quarter of the way into 500 to 8500. Near the ends of the
// data the clamp wins and the point may shift.
void ChartCanvas::zoomBy(double factor, qreal atX)
{
    const auto [full0, full1] = _fullRange();
    const auto [from, to] = shownRange();
    const QRectF plot = chart()->plotArea();
    const double fraction = plot.width() > 0 ? std::clamp((atX - plot.left()) / plot.width(), 0.0, 1.0) : 0.5;
    const double at = static_cast<double>(from) + fraction * static_cast<double>(to - from);
    const double span = std::max<double>(kMinSpanMs, static_cast<double>(to - from) * factor);
    // Leaving zoom mode here lets the view follow the full span of later data. It also ensures
    // that the span fits, so the clamp below gets its limits in order.
    if (span >= static_cast<double>(full1 - full0)) {
        resetZoom();
        return;
    }
    double start = at - fraction * span;
    start = std::clamp(start, static_cast<double>(full0), static_cast<double>(full1) - span);
    _zoom = std::pair{static_cast<qint64>(std::llround(start)), static_cast<qint64>(std::llround(start + span))};
    _redraw();
}

void ChartCanvas::resetZoom()
{
    _zoom.reset();
    _redraw();
}

void ChartCanvas::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // The factors are inverses, so one step in and one step out restore the span.
    if (delta != 0)
        zoomBy(delta > 0 ? 0.8 : 1.25, mapToScene(event->position().toPoint()).x());
    event->accept();
}

void ChartCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Position and range at the press stay fixed during the drag; each move is computed from
        // them, so rounding does not add up.
        _dragFrom = event->position().toPoint();
        _dragRange = shownRange();
    }
    _select(mapToScene(event->position().toPoint()).x());
    event->accept();
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Panning needs a zoom, as the full range has nowhere to go. With a plot 500 wide and a span
    // of 10000 ms, dragging 50 pixels right shifts the window 1000 ms earlier.
    if (_dragFrom && (event->buttons() & Qt::LeftButton) && _zoom) {
        const qreal width = std::max<qreal>(1, chart()->plotArea().width());
        const auto [full0, full1] = _fullRange();
        const qint64 span = _dragRange.second - _dragRange.first;
        const auto shift = static_cast<qint64>(static_cast<double>(pos.x() - _dragFrom->x()) / width * span);
        // Clamping the start, not both ends, keeps the span unchanged when the drag runs into
        // either end of the data.
        const qint64 start = std::clamp(_dragRange.first - shift, full0, full1 - span);
        _zoom = std::pair{start, start + span};
        _redraw();
    }
    // Selected after the pan, so that the pointer is matched against the range now shown.
    _select(mapToScene(pos).x());
    event->accept();
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    _dragFrom.reset();
    event->accept();
}

void ChartCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    resetZoom();
    event->accept();
}

void ChartCanvas::leaveEvent(QEvent* event)
{
    _selected.reset();
    viewport()->update();
    QChartView::leaveEvent(event);
}

void ChartCanvas::resizeEvent(QResizeEvent* event)
{
    // The base class resizes the chart first; _redraw then thins to the new width.
    QChartView::resizeEvent(event);
    _redraw();
}

void ChartCanvas::_select(qreal sceneX)
{
    const QRectF plot = chart()->plotArea();
    if (_rows.isEmpty() || plot.width() <= 0) {
        _selected.reset();
        return;
    }
    const auto [from, to] = shownRange();
    const double fraction = std::clamp((sceneX - plot.left()) / plot.width(), 0.0, 1.0);
    const auto at = static_cast<qint64>(static_cast<double>(from) + fraction * static_cast<double>(to - from));
    // Newest first: the first row not newer than `at`, or its newer neighbour when nearer.
    qsizetype i = 0;
    // Binary search for the first row at or before `at`; it ends at size() when all rows are
    // newer. Times 900, 700, 400 with `at` 600 stop at 400, and the check below steps back to 700,
    // which is 100 away instead of 200. An equal distance keeps the older row.
    for (qsizetype hi = _rows.size(); i < hi;) {
        const qsizetype mid = i + (hi - i) / 2;
        if (_rows.timeAt(mid) > at)
            i = mid + 1;
        else
            hi = mid;
    }
    if (i >= _rows.size() || (i > 0 && std::abs(_rows.timeAt(i - 1) - at) < std::abs(_rows.timeAt(i) - at)))
        i = std::max<qsizetype>(0, i - 1);
    _selected = i;
    viewport()->update();
}

// Reads the stored row, not the thinned points, so the values are exact even where a band is
// drawn. A missing number is shown as "null".
QString ChartCanvas::tooltipText() const
{
    if (!_selected)
        return {};
    QStringList lines{_rows.timestamp(*_selected).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    for (const qsizetype column : _visible) {
        const double v = _rows.valueAt(column, *_selected);
        lines << _fields.at(column).label + QStringLiteral(": ")
                     + (std::isnan(v) ? QStringLiteral("null") : QString::number(v, 'f', 2));
    }
    return lines.join(QLatin1Char('\n'));
}

void ChartCanvas::_paintBands(QPainter* painter) const
{
    const QRectF plot = chart()->plotArea();
    const auto [from, to] = shownRange();
    // Read from the axis, not from the requested range, so the bands line up with the grid after
    // the axis has been rounded to nice numbers.
    const double low = _value->min();
    const double high = _value->max();
    // An empty span or height would divide by zero in the scales below.
    if (_bands.isEmpty() || plot.isEmpty() || to <= from || high <= low)
        return;
    const double xScale = plot.width() / static_cast<double>(to - from);
    const double yScale = plot.height() / (high - low);
    painter->save();
    painter->setClipRect(plot);
    // The bars stand on whole pixel columns: smoothing would soften only their ends,
    // by under a pixel, at twice the cost.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Reused for each run, so its storage need not be allocated anew every time.
    QList<QPointF> pixels;
    for (const Band& band : _bands) {
        for (const QList<QPointF>& run : band.runs) {
            // Time maps from the left edge and value up from the bottom, because painter y grows
            // downwards. With the plot starting at 50 and 600 pixels for 60000 ms, a point 6000 ms
            // in lands at x 110.
            pixels.resize(run.size());
            for (qsizetype i = 0; i < run.size(); ++i)
                pixels[i] = QPointF(plot.left() + (run[i].x() - static_cast<double>(from)) * xScale,
                                    plot.bottom() - (run[i].y() - low) * yScale);
            for (const QRectF& bar : bandColumns(pixels, kLineWidth / 2, plot.left() - 1, plot.right() + 1)) {
                // Rounded outwards, so a thin bar still fills at least one pixel: 10.4 to 12.1
                // becomes top 10 and bottom 13, three pixels high.
                const int top = static_cast<int>(std::floor(bar.top()));
                const int bottom = static_cast<int>(std::ceil(bar.bottom()));
                painter->fillRect(QRect(static_cast<int>(bar.left()), top, 1, bottom - top), band.color);
            }
        }
    }
    painter->restore();
}

void ChartCanvas::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    // Painted after the chart's own content and before the crosshair, so the crosshair and tooltip
    // stay on top of the bands.
    _paintBands(painter);
    if (!_selected)
        return;
    const QRectF plot = chart()->plotArea();
    const auto [from, to] = shownRange();
    const qint64 t = _rows.timeAt(*_selected);
    // A zoom or pan can leave the selected row outside the shown span; it stays selected but gets
    // no crosshair.
    if (t < from || t > to || to <= from)
        return;
    const qreal x = plot.left() + plot.width() * static_cast<double>(t - from) / static_cast<double>(to - from);
    painter->save();
    painter->setPen(QPen(palette().color(QPalette::Dark), 1, Qt::DashLine));
    painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    const QString text = tooltipText();
    const QFontMetrics metrics(font());
    // The text is measured with 6 pixels of padding at the sides and 4 above and below; drawText
    // takes the same amounts off again, so the two must change together.
    const QRect box = metrics.boundingRect(QRect(0, 0, 400, 400), Qt::AlignLeft, text).adjusted(-6, -4, 6, 4);
    const QRectF placed(plot.right() - box.width() - 4, plot.top() + 4, box.width(), box.height());
    painter->setPen(palette().color(QPalette::Mid));
    painter->setBrush(palette().color(QPalette::ToolTipBase));
    painter->drawRoundedRect(placed, 4, 4);
    painter->setPen(palette().color(QPalette::ToolTipText));
    painter->drawText(placed.adjusted(6, 4, -6, -4), Qt::AlignLeft, text);
    painter->restore();
}

}  // namespace client
