#pragma once

// The home screen's "Overview" tab: the chart area (a DataView fed from the chart
// holder), the operation row (initialisation, start/stop, sync, export) and the chart
// query row, in one scrolling column. It holds no data: the three holders belong to
// the home screen and outlive the tab, so the query and the live buffers survive
// leaving and re-entering it.
//
// Created with a chart query that has no target, the tab picks the first target of
// the list 1500 ms later (once, without retry), with the query it saw at creation.

#include "state/measurement_chart_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace client {

class AppServices;
class ChartQueryRow;
class DataView;
class MeasurementChartBloc;
class TargetBloc;
class WyDeviceBloc;
struct WyDeviceState;

struct MeasurementTabActions {
    // Opens a sub-page of the home screen by key; the tab passes "targetManage".
    std::function<void(const QString& key)> onNavigate;
    // Opens the start/stop panel; it offers starting or stopping by itself.
    std::function<void(const WyDeviceState& state)> startMeasure;
};

class MeasurementTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFirstTargetDelayMs = 1500;

    MeasurementTab(AppServices& services, WyDeviceBloc& device, TargetBloc& targets, MeasurementChartBloc& chart,
                   MeasurementTabActions actions, QWidget* parent = nullptr);

    [[nodiscard]] DataView* dataView() const { return _dataView; }
    [[nodiscard]] ChartQueryRow* queryRow() const { return _queryRow; }
    [[nodiscard]] QPushButton* initButton() const { return _init; }
    [[nodiscard]] QPushButton* startStopButton() const { return _startStop; }
    [[nodiscard]] QToolButton* syncButton() const { return _sync; }
    [[nodiscard]] QToolButton* exportButton() const { return _export; }

private:
    QWidget* _buildOperations(QWidget* parent);
    void _renderOperations();
    void _renderChart();
    void _retranslate();
    void _exportData();
    void _syncData();

    // The history the view was last fed; the rows share their data, so comparing is cheap.
    struct ShownHistory {
        ChartQueryData1 query;
        ChartHistory rows;
    };

    AppServices& _services;
    WyDeviceBloc& _device;
    TargetBloc& _targets;
    MeasurementChartBloc& _chart;
    MeasurementTabActions _actions;

    DataView* _dataView;
    ChartQueryRow* _queryRow;
    QPushButton* _init = nullptr;
    QPushButton* _startStop = nullptr;
    QToolButton* _sync = nullptr;
    QToolButton* _export = nullptr;
    std::optional<ShownHistory> _shownHistory;
};

}  // namespace client
