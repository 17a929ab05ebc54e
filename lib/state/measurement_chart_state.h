#pragma once

// The chart data of one open instrument as MeasurementChartBloc holds it: live
// displacement per target, live environment readings, the current chart query and
// the history rows loaded for it. Times are ms since the epoch; timestamp() gives
// the local date-time the views show.

#include "model/chart_query_data1.h"
#include "store/envstatus_repository.h"
#include "store/telemetry_repository.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace client {

// One live displacement reading. A sigma that was not a number is none (a gap).
struct DisplacementPoint {
    qint64 timestampMs = 0;
    std::optional<double> sigmaX;
    std::optional<double> sigmaY;

    [[nodiscard]] QDateTime timestamp() const { return QDateTime::fromMSecsSinceEpoch(timestampMs); }

    bool operator==(const DisplacementPoint&) const = default;
};

// The rows of the current history query, newest first: displacement rows for a
// displacement query, environment rows for the other kinds; the other list empty.
struct ChartHistory {
    DisplacementHistory displacement;
    QList<EnvstatusRow> environment;

    [[nodiscard]] qsizetype size() const { return displacement.rows.size() + environment.size(); }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }

    bool operator==(const ChartHistory&) const = default;
};

struct MeasurementChartState final {
    // Oldest first, at most MeasurementChartBloc::kMaxLivePoints per target.
    QMap<QString, QList<DisplacementPoint>> chartData;
    // Oldest first, at most MeasurementChartBloc::kMaxLivePoints. ts is the reading's own.
    QList<EnvstatusRow> envChartData;
    ChartQueryData1 chartQuery;
    ChartHistory historyData;

    explicit MeasurementChartState(ChartQueryData1 query) : chartQuery(std::move(query)) {}

    bool operator==(const MeasurementChartState&) const = default;
};

}  // namespace client
