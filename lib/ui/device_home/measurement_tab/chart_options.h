#pragma once

// The choices the chart query row offers, in their order, labelled in the active
// language. Each call builds the list anew, so a language switch shows at the next
// build.

#include "model/chart_query_data1.h"
#include "model/measurement_query.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct TimeOption {
    QString label;
    std::optional<ChartQueryData1::Duration> duration;  // none: the custom range
};

struct MetricGroupItem {
    QString label;
    MeasurementMetricGroup group;
};

struct DataTypeItem {
    QString label;
    MeasurementType type;
};

struct IntervalOption {
    QString label;
    qint64 groupTimeMs;
};

[[nodiscard]] QList<DataTypeItem> getDataTypeList();
// Empty for displacement.
[[nodiscard]] QList<MetricGroupItem> getMetricGroupList(MeasurementType type);
[[nodiscard]] QList<TimeOption> getRealTimeOptions();
// Ends with the custom range.
[[nodiscard]] QList<TimeOption> getHistoryTimeOptions();
// The bucket lengths of history aggregation.
[[nodiscard]] QList<IntervalOption> getIntervalOptions();
// FilterMethod in the order the row lists them.
[[nodiscard]] QList<FilterMethod> filterMethodOrder();

}  // namespace client
