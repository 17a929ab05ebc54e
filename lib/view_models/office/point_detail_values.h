#pragma once

// The values of the point data overview and the pure rules over them: what a query
// covers, how a telemetry value becomes a number, how series are named and which
// buffered samples a realtime window shows. Times are local date-times of the
// process's zone; milliseconds are since the epoch.

#include "cloud/model/attribute_scope.h"
#include "cloud/model/kv_entry.h"
#include "services/project/monitoring_point.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace client {

enum class DataViewMode { realtime, history };
enum class RealtimeMode { latest, last1Min, last3Min };
enum class AggregationType { none, average, max, min };

inline constexpr int kHistoryLimit = 5000;         // samples per point and request
inline constexpr int kRealtimeBufferSize = 3000;   // samples kept per point
inline constexpr qint64 kRealtimeFlushMs = 400;    // one redraw per burst
inline constexpr qint64 kDefaultAggregationHours = 2;

[[nodiscard]] cloud::Aggregation platformAggregation(AggregationType type);
// The history presets in the order offered, and the interval choices in hours.
[[nodiscard]] const QStringList& historyPresets();
[[nodiscard]] const QList<int>& aggregationIntervalHours();
// The preset's day count; 3 for any key not in historyPresets().
[[nodiscard]] int presetDays(const QString& preset);
// The realtime window's length, none for latest.
[[nodiscard]] std::optional<qint64> realtimeWindowMs(RealtimeMode mode);

struct TelemetryPoint {
    qint64 ts = 0;
    double value = 0;
    QString pointKey;  // the series key of its point
    bool operator==(const TelemetryPoint&) const = default;
};

struct TelemetryQueryParams {
    qint64 startTs = 0;
    qint64 endTs = 0;
    [[nodiscard]] bool isWithinOneDay() const { return endTs - startTs <= 86'400'000; }
    bool operator==(const TelemetryQueryParams&) const = default;
};

// Point asset id → its samples, in the order the series were made.
using SeriesData = QList<std::pair<QString, QList<TelemetryPoint>>>;

// The history range: a custom one ordered (equal bounds stay equal); a preset of n
// days from local midnight n − 1 days before `now` up to `now`.
[[nodiscard]] std::pair<QDateTime, QDateTime> historyTimeRange(const QString& preset, const QDateTime& customStart,
                                                               const QDateTime& customEnd, const QDateTime& now);

// A number as it is, a truth value or the exact texts "true"/"false" as 1 or 0, any
// other text trimmed and read as a decimal number; JSON texts and the rest give none.
[[nodiscard]] std::optional<double> parseNumericValue(const cloud::KvValue& value, bool isJson = false);
// The stream's form: values arrive as texts.
[[nodiscard]] std::optional<double> parseNumericText(const std::optional<QString>& text);
// A text trimmed and read as a decimal number (a leading "+" allowed), none otherwise.
[[nodiscard]] std::optional<double> parseDecimalText(const QString& text);

// The label, or label + " (" + the first 8 characters of the id + ")" when another
// of `selected` has the same label.
[[nodiscard]] QString uniquePointKey(const MonitoringPoint& point, const QList<MonitoringPoint>& selected);

// The distinct trimmed non-empty metric codes of `points`, in first-seen order.
[[nodiscard]] QStringList availableMetrics(const QList<MonitoringPoint>& points);

// Per buffer, the samples not older than the window before `nowMs`, in buffer order.
[[nodiscard]] SeriesData filterRealtime(const SeriesData& buffers, RealtimeMode mode, qint64 nowMs);

// A picked day as the custom range's start (00:00:00.000) or end (23:59:59.999),
// the other bound moved to the same day when the two would cross.
struct CustomRange {
    QDateTime start;
    QDateTime end;
    bool operator==(const CustomRange&) const = default;
};
[[nodiscard]] CustomRange pickCustomDate(CustomRange range, QDate day, bool isStart);

[[nodiscard]] QString realtimeModeLabel(RealtimeMode mode);
[[nodiscard]] QString presetDaysLabel(const QString& preset);
[[nodiscard]] QString aggregationTypeLabel(AggregationType type);
// Whole days as days, else whole hours.
[[nodiscard]] QString durationLabel(qint64 hours);

// "Not selected", up to three labels joined by "、", else the count text.
[[nodiscard]] QString selectedPointsText(const QList<MonitoringPoint>& selected);

}  // namespace client
