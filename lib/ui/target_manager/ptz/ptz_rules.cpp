/*
 * Turns field text into checked numbers and picks motors and tabs, keeping no state; text that is
 * no finite number gives none, not 0.
 */
#include "ui/target_manager/ptz/ptz_rules.h"

#include <algorithm>
#include <cmath>

namespace client::ptz {
namespace {

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

DirectionMotor directionMotor(PtzDirection direction)
{
    switch (direction) {
    case PtzDirection::up:
        return {kTiltMotor, +1};
    case PtzDirection::down:
        return {kTiltMotor, -1};
    case PtzDirection::left:
        return {kPanMotor, +1};
    case PtzDirection::right:
        break;
    }
    return {kPanMotor, -1};
}

std::optional<double> positiveNumber(const QString& text)
{
    const auto value = finiteNumber(text);
    return value && *value > 0 ? value : std::nullopt;
}

std::optional<double> stepFromText(const QString& text)
{
    const auto step = positiveNumber(text);
    if (!step)
        return std::nullopt;
    // Whole turns leave 0, which is still a value: 720 passes as a valid step and asks for the
    // angle already shown.
    return std::fmod(*step, 360.0);
}

QString angleText(double degrees)
{
    return QString::number(degrees, 'f', 2);
}

std::optional<double> steppedAngle(const QString& current, double delta)
{
    const auto angle = finiteNumber(current);
    if (!angle)
        return std::nullopt;
    // Not wrapped: 359 plus 3 gives 362.
    return *angle + delta;
}

int shownTab(int storedIndex, bool advanced)
{
    // Outside advanced mode a stored 2 shows tab 1, while 0 stays 0.
    return advanced ? storedIndex : std::min(storedIndex, kTargetsTab);
}

}  // namespace client::ptz
