#pragma once

// What MeasurementChartBloc is told. Plain values: the live telemetry maps come
// from the measurement service, the clears from the measurement tab's refresh, the
// queries from the chart query row.

#include "base/json.h"
#include "model/chart_query_data1.h"

#include <QString>

#include <variant>

namespace client {

// A "Telemetry" object with "Displacements": a list of {"targetId", "ts", "sigmaX", "sigmaY"}.
struct DisplacementUpdateData {
    Json telemetry;
};
// A "Telemetry" object with "DeviceEnvStatus": {"ts", readings by key}.
struct EnvironmentalUpdateData {
    Json telemetry;
};
struct ClearChartData {};
struct ClearEnvChartData {};
struct UpdateChartQuery {
    ChartQueryData1 query;
    QString deviceId;
};

using MeasurementChartEvent =
    std::variant<DisplacementUpdateData, EnvironmentalUpdateData, ClearChartData, ClearEnvChartData, UpdateChartQuery>;

}  // namespace client
