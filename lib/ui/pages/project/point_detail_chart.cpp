/*
 * Draws a time chart from a list of lines and lets the pointer pick a sample on it. setData()
 * stores the lines and calls _redraw(), which works out the axis ranges and rebuilds the series;
 * resizeEvent() calls _redraw() again when the plot's pixel width changes. Pointer events become a
 * time for selectNearest(), and drawForeground() paints the crosshair and tooltip over the series.
 * The selection is a pair of indexes into the stored lines, so replacing the lines must clear it.
 */
#include "ui/pages/project/point_detail_chart.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/measurement_tab/series_thinning.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <array>
#include <limits>

namespace client {

QColor colorAt(int index)
{
    static const std::array<QColor, 10> palette{
        QColor(0xFF9800), QColor(0x2196F3), QColor(0x4CAF50), QColor(0xF44336), QColor(0x9C27B0),
        QColor(0x009688), QColor(0xE91E63), QColor(0xFFC107), QColor(0x00BCD4), QColor(0x3F51B5)};
    const int n = static_cast<int>(palette.size());
    // The second modulo brings negative indexes into range: -1 gives -1 + 10 = 9, the last colour,
    // while 12 gives 2.
    return palette[static_cast<size_t>(((index % n) + n) % n)];
}

// Made with its chart: a view made without one makes its own, which setChart() would
// release to nobody.
PointDetailChart::PointDetailChart(QWidget* parent) : QChartView(new QChart, parent)
{
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    _time = new QDateTimeAxis(chart);
    _time->setTickCount(4);
    _value = new QValueAxis(chart);
    _value->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(_time, Qt::AlignBottom);
    chart->addAxis(_value, Qt::AlignLeft);
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive only while a button is held, and hovering would select
    // nothing.
    setMouseTracking(true);
}

QList<QXYSeries*> PointDetailChart::drawnSeries() const
{
    QList<QXYSeries*> out;
    // The downcast holds because _redraw() adds only scatter, line and spline series. A thinned
    // line can add several, so positions here need not match those in _lines.
    for (QAbstractSeries* s : chart()->series())
        out << static_cast<QXYSeries*>(s);
    return out;
}

void PointDetailChart::setData(QList<Line> lines, bool timeOfDay, const QString& valueTitle,
                               std::optional<std::pair<qint64, qint64>> span)
{
    _lines = std::move(lines);
    _span = span;
    // The old indexes may not exist in the new lines, so they go before anything can paint with
    // them.
    _selected.reset();
    _time->setFormat(timeOfDay ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd"));
    _time->setTitleText(l10n::AppL10n::of().chartTimeAxis());
    _value->setTitleText(valueTitle);
    _redraw();
}

void PointDetailChart::_redraw()
{
    QChart* c = chart();
    c->removeAllSeries();
    // The bounds start inverted: if from is still above to after the loop, there was no sample at
    // all.
    qint64 from = std::numeric_limits<qint64>::max();
    qint64 to = std::numeric_limits<qint64>::min();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Line& line : std::as_const(_lines)) {
        for (const TelemetryPoint& p : line.samples) {
            from = std::min(from, p.ts);
            to = std::max(to, p.ts);
            // A NaN or infinite value still counts for the time range but must not reach the value
            // range.
            if (std::isfinite(p.value)) {
                low = std::min(low, p.value);
                high = std::max(high, p.value);
            }
        }
    }
    if (from > to)
        return;
    // The requested span only widens the range, so samples outside it stay in view; an empty or
    // reversed span is ignored.
    if (_span && _span->first < _span->second) {
        from = std::min(from, _span->first);
        to = std::max(to, _span->second);
    }
    // The axes first and each series' points last: every change of range or axis
    // makes Qt Charts lay out and outline every attached series again.
    const qint64 span = std::max<qint64>(to - from, 1000);
    // A lone sample at 5000 ms gives 5000 to 6000, so the time axis has a width even then.
    _time->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(from + span));
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    // Equal values would give an axis of no height: all samples at 5 become 4 to 6.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    _value->setRange(low, high);
    _value->applyNiceNumbers();
    _value->setLabelFormat(QStringLiteral("%.2f"));
    // At least 1, so thinning has a column to work with even before the plot has a width.
    const int columns = std::max(1, static_cast<int>(c->plotArea().width()));
    _drawnColumns = columns;
    for (const Line& line : std::as_const(_lines)) {
        const auto& samples = line.samples;
        if (samples.isEmpty())
            continue;
        QPen pen(line.color, 2);
        // A series can attach only to axes of the chart it is in, so addSeries() comes before
        // attachAxis().
        const auto add = [&](QXYSeries* series, const QList<QPointF>& points) {
            series->setPen(pen);
            series->setColor(line.color);
            series->setName(line.key);
            c->addSeries(series);
            series->attachAxis(_time);
            series->attachAxis(_value);
            series->replace(points);
        };
        if (samples.size() == 1) {
            auto* dot = new QScatterSeries;
            dot->setMarkerSize(8);
            dot->setBorderColor(line.color);
            add(dot, {QPointF(static_cast<double>(samples.front().ts), samples.front().value)});
            continue;
        }
        // Up to two samples per pixel column are drawn as they are: with 300 columns, 600 samples
        // make a spline and 601 are thinned.
        if (samples.size() > 2 * columns) {
            QList<qint64> times;
            QList<double> values;
            times.reserve(samples.size());
            values.reserve(samples.size());
            // Walks the ascending samples backwards, so thinSeries() gets the newest first.
            for (auto it = samples.crbegin(); it != samples.crend(); ++it) {
                times << it->ts;
                values << it->value;
            }
            const ThinnedSeries thin = thinSeries(times, values, from, to, columns);
            // Each run becomes its own series, so no segment is drawn from one run to the next.
            for (const auto& run : thin.runs)
                add(new QLineSeries, run);
            continue;
        }
        QList<QPointF> points;
        points.reserve(samples.size());
        for (const TelemetryPoint& p : samples)
            points << QPointF(static_cast<double>(p.ts), p.value);
        add(new QSplineSeries, points);
    }
    viewport()->update();
}

void PointDetailChart::selectNearest(qint64 ms)
{
    std::optional<std::pair<int, qsizetype>> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int l = 0; l < _lines.size(); ++l) {
        const auto& samples = _lines[l].samples;
        // Needs ascending times. The first sample at or after ms and the one before it are the
        // only candidates: for samples at 1000 and 4000 and ms 2000 the distances are 2000 and
        // 1000, so 1000 wins.
        auto it = std::lower_bound(samples.begin(), samples.end(), ms,
                                   [](const TelemetryPoint& p, qint64 t) { return p.ts < t; });
        for (auto candidate : {it, it == samples.begin() ? samples.end() : std::prev(it)}) {
            if (candidate == samples.end())
                continue;
            const qint64 distance = std::abs(candidate->ts - ms);
            // Strictly less, so on a tie the earlier line wins, and within a line the later
            // sample, which is tried first.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = std::pair<int, qsizetype>(l, candidate - samples.begin());
            }
        }
    }
    _selected = best;
    viewport()->update();
}

QString PointDetailChart::tooltipText() const
{
    if (!_selected)
        return {};
    const Line& line = _lines[_selected->first];
    const TelemetryPoint& p = line.samples[_selected->second];
    return line.key + QStringLiteral(": ") + QString::number(p.value, 'f', 2);
}

void PointDetailChart::mouseMoveEvent(QMouseEvent* event)
{
    // The event is in viewport pixels, so it goes through scene and chart coordinates before it
    // can be read as a time.
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(mapToScene(event->position().toPoint())));
    selectNearest(static_cast<qint64>(value.x()));
    QChartView::mouseMoveEvent(event);
}

void PointDetailChart::mousePressEvent(QMouseEvent* event)
{
    // A press selects just as hovering does, which also serves input that presses without moving
    // first.
    mouseMoveEvent(event);
}

void PointDetailChart::leaveEvent(QEvent* event)
{
    _selected.reset();
    viewport()->update();
    QChartView::leaveEvent(event);
}

void PointDetailChart::resizeEvent(QResizeEvent* event)
{
    // The base resizes the chart first; only then can the plot width be compared. A change of
    // height alone keeps the column count and needs no new thinning.
    QChartView::resizeEvent(event);
    if (static_cast<int>(chart()->plotArea().width()) != _drawnColumns)
        _redraw();
}

void PointDetailChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (!_selected)
        return;
    const TelemetryPoint& p = _lines[_selected->first].samples[_selected->second];
    const QRectF plot = chart()->plotArea();
    const QPointF at = chart()->mapToPosition(QPointF(static_cast<double>(p.ts), p.value));
    painter->save();
    painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
    painter->drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    painter->drawLine(QPointF(plot.left(), at.y()), QPointF(plot.right(), at.y()));
    painter->setBrush(_lines[_selected->first].color);
    painter->drawEllipse(at, 4, 4);
    const QString text = tooltipText();
    const QFontMetrics metrics(painter->font());
    // The box ends 4 px inside the plot's right edge: text 60 wide with the edge at 400 gives a
    // left side of 324 and a width of 72, so it ends at 396.
    const QRectF box(plot.right() - metrics.horizontalAdvance(text) - 16, plot.top() + 4,
                     metrics.horizontalAdvance(text) + 12, metrics.height() + 8);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 170));
    painter->drawRoundedRect(box, 4, 4);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

}  // namespace client
