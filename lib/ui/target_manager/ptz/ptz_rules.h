#pragma once

// The pan/tilt tab's arithmetic, apart from any widget: reading the step and speed
// fields, which motor a D-pad direction turns and which way, the read-out form of an
// angle, and which tab the motorised managers (M7, M9) show.

#include <QList>
#include <QString>

#include <optional>

namespace client::ptz {

enum class PtzDirection { up, down, left, right };

// Motor 1 tilts, motor 2 pans.
inline constexpr int kTiltMotor = 1;
inline constexpr int kPanMotor = 2;

struct DirectionMotor {
    int motorId;
    int sign;  // +1 or -1
};

[[nodiscard]] DirectionMotor directionMotor(PtzDirection direction);

// A step or speed: a finite number above 0 (Infinity would pass "above 0" yet cannot
// go out as JSON), else none.
[[nodiscard]] std::optional<double> positiveNumber(const QString& text);
// A valid step taken into [0, 360): 365 turns by 5, 360 not at all.
[[nodiscard]] std::optional<double> stepFromText(const QString& text);

// The angle with two decimals, as the read-outs show it.
[[nodiscard]] QString angleText(double degrees);

// The angle `delta` away from a read-out showing `current`; none when the read-out
// is no number.
[[nodiscard]] std::optional<double> steppedAngle(const QString& current, double delta);

inline constexpr int kPtzTab = 0;
inline constexpr int kTargetsTab = 1;
inline constexpr int kCalibrationTab = 2;
// The stored index is kept; outside advanced mode at most the Targets tab shows.
[[nodiscard]] int shownTab(int storedIndex, bool advanced);

}  // namespace client::ptz
