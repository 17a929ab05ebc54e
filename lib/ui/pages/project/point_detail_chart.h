#pragma once

// The point data overview's chart: one smooth line per point over a local time axis
// ("HH:mm" or "MM-dd", 4 ticks) and one value axis (tidy range, two decimals). A
// series of one sample is a dot. A series longer than the plot is wide is thinned to
// its pixel columns (series_thinning.h) and drawn as a plain line; the data keeps
// every sample. Hovering selects the sample nearest in time: a crosshair marks it and
// the tooltip at the top right names its point and value.

#include "view_models/office/point_detail_values.h"

#include <QColor>
#include <QList>
#include <QtCharts/QChartView>

#include <optional>

class QDateTimeAxis;
class QValueAxis;
class QXYSeries;

namespace client {

// orange, blue, green, red, purple, teal, pink, amber, cyan, indigo; index mod 10.
[[nodiscard]] QColor colorAt(int index);

class PointDetailChart final : public QChartView {
    Q_OBJECT
public:
    struct Line {
        QString key;
        QColor color;
        QList<TelemetryPoint> samples;  // ascending by time
    };

    explicit PointDetailChart(QWidget* parent = nullptr);

    // `timeOfDay`: "HH:mm" labels, else "MM-dd". `span`: the time range to show (a
    // history query's), else the samples' own.
    void setData(QList<Line> lines, bool timeOfDay, const QString& valueTitle,
                 std::optional<std::pair<qint64, qint64>> span = std::nullopt);

    [[nodiscard]] QDateTimeAxis* timeAxis() const { return _time; }
    [[nodiscard]] QValueAxis* valueAxis() const { return _value; }
    [[nodiscard]] QList<QXYSeries*> drawnSeries() const;
    [[nodiscard]] QString tooltipText() const;
    // Selects the sample nearest in time to `ms`, as hovering at that time does.
    void selectNearest(qint64 ms);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void _redraw();

    QList<Line> _lines;
    std::optional<std::pair<qint64, qint64>> _span;
    QDateTimeAxis* _time;
    QValueAxis* _value;
    std::optional<std::pair<int, qsizetype>> _selected;  // line, sample
    int _drawnColumns = 0;
};

}  // namespace client
