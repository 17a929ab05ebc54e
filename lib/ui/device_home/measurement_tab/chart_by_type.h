#pragma once

// How the measurement tab turns a chart state into what its DataView shows: the
// rows of the query (live buffers cut to the window before `nowMs`, or the history
// rows), newest first, the series, the title and the refresh, which clears the live
// data the view shows.

#include "state/measurement_chart_state.h"
#include "ui/device_home/measurement_tab/data_view_inputs.h"

#include <functional>

namespace client {

class MeasurementChartBloc;

[[nodiscard]] QList<Field> displacementFields();
// The series of a metric group, in their order.
[[nodiscard]] QList<Field> buildEnvFields(MeasurementMetricGroup group);
[[nodiscard]] QString metricGroupTitle(MeasurementMetricGroup group);

// Environment, device status and ambient light rows are kept only when every series
// has a number there, and every "°C" series one above −273.
[[nodiscard]] DataViewInputs buildChartByType(const MeasurementChartState& state, qint64 nowMs,
                                              std::function<void()> onRefresh);

// As above, the refresh sending ClearChartData or ClearEnvChartData to `bloc`.
[[nodiscard]] DataViewInputs buildChartByType(const MeasurementChartState& state, qint64 nowMs,
                                              MeasurementChartBloc& bloc);

}  // namespace client
