#pragma once

// The data overview of a project's monitoring points: a chart of one metric for the
// chosen points (live, the start, or a history range) with its legend, and under it
// the "Data Table" section: "Data Aggregation", "Data Download" and the query rows
// (points, metric, realtime window, history preset, custom dates). The state lives in
// PointDetailEngine; this screen draws it and asks the user through the dialogs of
// the window (screen_dialogs.h). Opened as "point_detail" with {"projectId", "name",
// "pointIds": [ids] or absent} and the ProjectInfo as context when there is one.

#include "services/project/project_info.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace client {

class AppBar;
class AppServices;
class FlowLayout;
class PointDetailChart;
class PointDetailEngine;

class PointDetailPage final : public QWidget {
    Q_OBJECT
public:
    PointDetailPage(AppServices& services, ProjectInfo project, std::optional<QStringList> preselected,
                    QWidget* parent = nullptr);
    ~PointDetailPage() override;

    [[nodiscard]] PointDetailEngine& engine() const { return *_engine; }
    [[nodiscard]] AppBar* appBar() const { return _bar; }
    // The top section: a placeholder text, the loading view or the chart block.
    [[nodiscard]] QString placeholderText() const;
    [[nodiscard]] bool showsLoading() const;
    [[nodiscard]] bool showsChart() const;
    [[nodiscard]] PointDetailChart* chart() const { return _chart; }
    // The legend's items: swatch colour and text, in order.
    [[nodiscard]] QList<std::pair<QColor, QString>> legendItems() const;
    [[nodiscard]] QLabel* metricLine() const { return _metricLine; }
    [[nodiscard]] QLabel* cappedNote() const { return _capped; }
    [[nodiscard]] QPushButton* pointRow() const { return _pointRow; }
    [[nodiscard]] QString pointRowValue() const;
    [[nodiscard]] QPushButton* metricRow() const { return _metricRow; }
    [[nodiscard]] QString metricRowValue() const;
    [[nodiscard]] const QList<QRadioButton*>& realtimeOptions() const { return _realtime; }
    [[nodiscard]] const QList<QRadioButton*>& historyOptions() const { return _history; }
    [[nodiscard]] QRadioButton* customOption() const { return _custom; }
    [[nodiscard]] QPushButton* startDateButton() const { return _startDate; }
    [[nodiscard]] QPushButton* endDateButton() const { return _endDate; }
    [[nodiscard]] QPushButton* aggregationButton() const { return _aggregation; }
    [[nodiscard]] QPushButton* downloadButton() const { return _download; }

    QCoro::Task<> showPointPicker();
    QCoro::Task<> showMetricPicker();
    QCoro::Task<> showAggregation();
    QCoro::Task<> pickDate(bool isStart);
    QCoro::Task<> handleDownload();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _render();
    void _renderLegend(const QList<std::pair<QColor, QString>>& items);
    void _retranslate();
    void _toast(const QString& text, int kind = 0);

    AppServices& _services;
    ProjectInfo _project;
    PointDetailEngine* _engine;
    AppBar* _bar;
    QStackedWidget* _top;
    QLabel* _placeholder;
    QWidget* _loading;
    QWidget* _chartBlock;
    PointDetailChart* _chart;
    QWidget* _legend;
    FlowLayout* _legendFlow;
    QLabel* _metricLine;
    QLabel* _capped;
    QLabel* _tableTitle;
    QPushButton* _aggregation;
    QPushButton* _download;
    QPushButton* _pointRow;
    QLabel* _pointLabel;
    QLabel* _pointValue;
    QPushButton* _metricRow;
    QLabel* _metricLabel;
    QLabel* _metricValue;
    QLabel* _realtimeLabel;
    QLabel* _historyLabel;
    QList<QRadioButton*> _realtime;
    QList<QRadioButton*> _history;
    QRadioButton* _custom;
    QPushButton* _startDate;
    QPushButton* _endDate;
};

}  // namespace client
