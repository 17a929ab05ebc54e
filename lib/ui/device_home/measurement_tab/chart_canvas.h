#pragma once

// The chart of a DataView: one line per visible series over a time axis ("HH:mm"
// labels on whole minutes, none twice: time_ticks.h) and one shared value axis (two
// decimals). Long series are thinned to the plot's pixel width before drawing, again
// after each zoom, pan or resize, so the whole window asked for is always drawn. A
// thinned series is painted by the canvas as one bar per pixel column
// (band_columns.h); the chart draws the short ones, with marks.
//
// The wheel zooms the time axis around the pointer and is not passed on, so the page
// around does not scroll; a drag pans it; a double click returns to the full range.
// Hovering selects the nearest row in time: a crosshair and a tooltip follow it.

#include "ui/device_home/measurement_tab/data_view_inputs.h"
#include "ui/device_home/measurement_tab/time_ticks.h"

#include <QColor>
#include <QPointF>
#include <QtCharts/QChartView>

#include <optional>

class QCategoryAxis;
class QValueAxis;
class QXYSeries;

namespace client {

class ChartCanvas final : public QChartView {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget* parent = nullptr);

    // `rows` newest first; `visible` the indices of the series to draw. `range` none:
    // the value axis picks its own.
    void setData(DataRows rows, QList<Field> fields, QList<qsizetype> visible, std::optional<ValueRange> range);
    // As above with sharedValueRange of the visible series, found while the first
    // drawing reads the rows anyway when it shows all of them.
    void setData(DataRows rows, QList<Field> fields, QList<qsizetype> visible);

    // x in ms since the epoch; its categories are the ticks, labelled at their ends.
    [[nodiscard]] QCategoryAxis* timeAxis() const { return _time; }
    [[nodiscard]] QValueAxis* valueAxis() const { return _value; }
    // The lines the chart draws now, in series order; a series with gaps has several.
    // A thinned series is not among them: the canvas paints it as a band (bandRuns).
    [[nodiscard]] QList<QXYSeries*> lines() const;
    // The runs of the thinned series, in series order; x ms since the epoch.
    [[nodiscard]] QList<QList<QPointF>> bandRuns() const;
    // The time span shown, ms since the epoch.
    [[nodiscard]] std::pair<qint64, qint64> shownRange() const;
    [[nodiscard]] bool isZoomed() const { return _zoom.has_value(); }
    // The row under the crosshair; none while nothing is selected.
    [[nodiscard]] std::optional<qsizetype> selectedRow() const { return _selected; }
    [[nodiscard]] QString tooltipText() const;

    void zoomBy(double factor, qreal atX);
    void resetZoom();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void _redraw();
    void _applyLook();
    void _paintBands(QPainter* painter) const;
    void _select(qreal viewX);
    void _placeTimeTicks(qint64 from, qint64 to);
    [[nodiscard]] std::pair<qint64, qint64> _fullRange() const;
    [[nodiscard]] int _plotColumns() const;

    DataRows _rows;
    QList<Field> _fields;
    QList<qsizetype> _visible;
    std::optional<ValueRange> _range;
    bool _rangePending = false;  // _range is the rows' shared range, not found yet
    std::optional<std::pair<double, double>> _valueRequest;  // the value range last asked of the axis
    std::optional<std::pair<qint64, qint64>> _zoom;
    std::optional<qsizetype> _selected;
    std::optional<QPoint> _dragFrom;
    std::pair<qint64, qint64> _dragRange;
    QCategoryAxis* _time;
    QList<TimeTick> _ticks;  // what _time shows
    QValueAxis* _value;
    QList<QList<QXYSeries*>> _lines;  // per visible series

    struct Band {
        QColor color;
        QList<QList<QPointF>> runs;
    };
    QList<Band> _bands;  // the thinned series, painted by the canvas
};

}  // namespace client
