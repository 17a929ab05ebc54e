#pragma once

// The chart state holder of one open instrument: live displacement and environment
// readings from the measurement service, and the history rows of the current chart
// query, read from the instrument's telemetry or environment store.
//
// Every new state is announced, even one holding the same data, so the charts
// rebuild on each reading. A live buffer keeps the newest kMaxLivePoints points of
// its target, the environment buffer as many readings; the buffers are extended in
// place when no one else holds them.
//
// A query starts a history load that runs while later events are handled. Only the
// load of the newest query may fill historyData: a load overtaken by another query
// (history or live) is dropped when it ends. After close() nothing is emitted. UI
// thread only; see bloc.h for how events run.

#include "base/app_paths.h"
#include "state/bloc.h"
#include "state/measurement_chart_event.h"
#include "state/measurement_chart_state.h"
#include "store/telemetry_repository.h"

#include <qcoro/qcorotask.h>

namespace client {

class Clock;

class MeasurementChartBloc final : public BlocBase {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLivePoints = 3000;

    // The clock gives the end of the first query's window: now.
    MeasurementChartBloc(AppPaths paths, const Clock& clock, QObject* parent = nullptr);

    void add(MeasurementChartEvent event);

    [[nodiscard]] const MeasurementChartState& state() const { return _state; }
    // Where the instrument stores lie; the measurement service writes readings there.
    [[nodiscard]] const AppPaths& storePaths() const { return _paths; }

Q_SIGNALS:
    void stateChanged(const client::MeasurementChartState& state);

private:
    void _on(DisplacementUpdateData event);
    void _on(EnvironmentalUpdateData event);
    void _on(ClearChartData event);
    void _on(ClearEnvChartData event);
    QCoro::Task<> _on(UpdateChartQuery event);

    [[nodiscard]] QCoro::Task<ChartHistory> _loadHistory(const UpdateChartQuery& event);
    void _emit(MeasurementChartState next);

    AppPaths _paths;
    TelemetryRepository _telemetry;
    MeasurementChartState _state;
    quint64 _queryGeneration = 0;  // raised by every query
};

}  // namespace client
