#pragma once

// The three choices of a chart or history query: the kind of data, the group of
// values within it, and how each time bucket is reduced to one point.

#include <QString>

namespace client {

enum class MeasurementType { displacement, environment, deviceStatus, ambientLight };

enum class MeasurementMetricGroup {
    environmentTemperature,
    environmentHumidity,
    environmentPressure,
    deviceVoltage,
    deviceTemperature,
    ambientIlluminance,
    ambientRawChannel,
};

enum class FilterMethod { none, average, max, min, first, last };

struct MeasurementMetricGroupExtension final {
    MeasurementMetricGroupExtension() = delete;

    // True exactly for the group's own kind; no group belongs to displacement.
    [[nodiscard]] static bool belongsTo(MeasurementMetricGroup group, MeasurementType type);
};

struct FilterMethodLabels final {
    FilterMethodLabels() = delete;

    // The label in the active language; a language must have been activated.
    [[nodiscard]] static QString getLabel(FilterMethod method);
};

// "FilterMethod.average", "MeasurementType.environment", … for log lines.
[[nodiscard]] QString toString(FilterMethod method);
[[nodiscard]] QString toString(MeasurementType type);
[[nodiscard]] QString toString(MeasurementMetricGroup group);

}  // namespace client
