#pragma once

// The two number fields of the factory calibration tab: how a stored calibration
// fills them and how their texts are read back before a calibration starts.

#include <QString>

#include <optional>

namespace client {

inline constexpr double kCalibrationDistanceMin = 0.01;   // metres
inline constexpr double kCalibrationDistanceMax = 1500;
inline constexpr qint64 kFocalLengthMin = 1;              // millimetres
inline constexpr qint64 kFocalLengthMax = 1000;

// Drops a zero fraction and the trailing zeros of any other: "20.000" → "20",
// "1.500" → "1.5"; a text without a point comes back unchanged.
[[nodiscard]] QString formatNumber(const QString& text);

// The distance rounded to 3 decimals, through formatNumber: 20, 1.5, 0.125.
[[nodiscard]] QString calibrationDistanceText(double metres);
[[nodiscard]] QString focalLengthText(qint64 millimetres);

// The trimmed text as a finite number from 0.01 to 1500; none otherwise. A text
// such as "nan" reads as a number, but no comparison refuses it, so it is refused
// here.
[[nodiscard]] std::optional<double> readCalibrationDistance(const QString& text);
// The trimmed text as a decimal whole number from 1 to 1000; none otherwise.
[[nodiscard]] std::optional<qint64> readFocalLength(const QString& text);

}  // namespace client
