#pragma once

// The chart query of one open instrument's measurement tab: what is charted (kind,
// quantity, target), live data of the last `duration` or stored history from
// `startTime` to `endTime`, and how history is reduced per bucket. A value: every
// change builds a new one, and the metric group always fits the chart type.
//
// `duration` is not part of copyWith: a copy carries it over unchanged, and the
// query row sets it on the copy it has just built (withDuration) before sending it.

#include "model/measurement_query.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace client {

class ChartQueryData1 final {
public:
    using Duration = std::chrono::milliseconds;

    static constexpr qint64 kDefaultGroupTimeMs = 60'000;
    static constexpr qint64 kDefaultMaxDataCount = 3000;
    static constexpr Duration kInitialDuration = std::chrono::minutes(10);

    struct Options {
        std::optional<MeasurementMetricGroup> chartMetricGroup;  // none: the type's default
        std::optional<QString> targetId;
        FilterMethod filterMethod = FilterMethod::none;
        qint64 groupTime = kDefaultGroupTimeMs;  // ms
        qint64 maxDataCount = kDefaultMaxDataCount;
    };

    // A field left none keeps its value, so a copy cannot clear the target.
    struct Changes {
        std::optional<MeasurementMetricGroup> chartMetricGroup;
        std::optional<MeasurementType> chartType;
        std::optional<QDateTime> endTime;
        std::optional<FilterMethod> filterMethod;
        std::optional<qint64> groupTime;
        std::optional<bool> isRealtime;
        std::optional<qint64> maxDataCount;
        std::optional<QDateTime> startTime;
        std::optional<QString> targetId;
    };

    // `duration` none: a custom history range.
    ChartQueryData1(MeasurementType chartType, QDateTime endTime, bool isRealtime, std::optional<Duration> duration,
                    QDateTime startTime);
    ChartQueryData1(MeasurementType chartType, QDateTime endTime, bool isRealtime, std::optional<Duration> duration,
                    QDateTime startTime, Options options);

    // Live displacement of the ten minutes before `now`, no target: the chart's first query.
    [[nodiscard]] static ChartQueryData1 initial(const QDateTime& now);

    // The group a chart type shows when none is chosen: none for displacement.
    [[nodiscard]] static std::optional<MeasurementMetricGroup> defaultGroup(MeasurementType type);

    // The given group, else the current one, kept only while it belongs to the
    // resulting type; otherwise the type's default.
    [[nodiscard]] ChartQueryData1 copyWith(const Changes& changes) const;
    [[nodiscard]] ChartQueryData1 withDuration(std::optional<Duration> duration) const;

    [[nodiscard]] MeasurementType chartType() const { return _chartType; }
    [[nodiscard]] std::optional<MeasurementMetricGroup> chartMetricGroup() const { return _chartMetricGroup; }
    [[nodiscard]] bool isRealtime() const { return _isRealtime; }
    [[nodiscard]] std::optional<Duration> duration() const { return _duration; }
    [[nodiscard]] const QDateTime& startTime() const { return _startTime; }
    [[nodiscard]] const QDateTime& endTime() const { return _endTime; }
    [[nodiscard]] const std::optional<QString>& targetId() const { return _targetId; }
    [[nodiscard]] FilterMethod filterMethod() const { return _filterMethod; }
    [[nodiscard]] qint64 groupTime() const { return _groupTime; }
    [[nodiscard]] qint64 maxDataCount() const { return _maxDataCount; }

    bool operator==(const ChartQueryData1&) const = default;

private:
    MeasurementType _chartType;
    std::optional<MeasurementMetricGroup> _chartMetricGroup;
    bool _isRealtime;
    std::optional<Duration> _duration;
    QDateTime _startTime;
    QDateTime _endTime;
    std::optional<QString> _targetId;
    FilterMethod _filterMethod;
    qint64 _groupTime;
    qint64 _maxDataCount;
};

}  // namespace client
