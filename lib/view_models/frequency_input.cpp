/*
 * Converts a sampling frequency between hertz, the displayed unit, slider positions and typed
 * text. In seconds, displayed is a reciprocal and so its own inverse, which lets fromSlider and
 * fromTyped use it to get back to hertz. The slider functions clamp what is out of range, while
 * fromTyped refuses it.
 */
#include "view_models/frequency_input.h"

#include "view_models/factory_calibration_form.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace client::frequency_input {

double displayed(double hz, FrequencyUnit unit)
{
    if (unit == FrequencyUnit::hertz)
        return hz;
    // Spelled out rather than left to a division by zero.
    if (hz == 0)
        return std::copysign(std::numeric_limits<double>::infinity(), hz);
    return 1.0 / hz;
}

double sliderMinimum(FrequencyUnit unit)
{
    return unit == FrequencyUnit::hertz ? kMinFrequencyHz : 1.0 / kMaxFrequencyHz;
}

double sliderValue(double hz, FrequencyUnit unit)
{
    const double value = displayed(hz, unit);
    const double low = sliderMinimum(unit);
    // Tested first because std::clamp hands NaN back unchanged.
    if (std::isnan(value))
        return low;
    // In seconds, 0.001 Hz is 1000 and shows as 60, although fromTyped accepts a typed 1000.
    return std::clamp(value, low, kMaxFrequencyHz);
}

double fromSlider(double value, FrequencyUnit unit)
{
    const double hz = displayed(value, unit);
    if (std::isnan(hz))
        return kMinFrequencyHz;
    return std::clamp(hz, kMinFrequencyHz, kMaxFrequencyHz);
}

int sliderStep(double value, FrequencyUnit unit)
{
    const double low = sliderMinimum(unit);
    const double share = (std::clamp(value, low, kMaxFrequencyHz) - low) / (kMaxFrequencyHz - low);
    return static_cast<int>(std::lround(share * kFrequencySliderSteps));
}

double sliderStepValue(int step, FrequencyUnit unit)
{
    const double low = sliderMinimum(unit);
    // Both ends are returned directly, so floating-point rounding in the formula below cannot miss
    // them.
    if (step >= kFrequencySliderSteps)
        return kMaxFrequencyHz;
    if (step <= 0)
        return low;
    return low + (kMaxFrequencyHz - low) * step / kFrequencySliderSteps;
}

std::optional<double> fromTyped(const QString& text, FrequencyUnit unit)
{
    bool ok = false;
    const double typed = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const double hz = displayed(typed, unit);
    if (!std::isfinite(hz) || hz < kMinFrequencyHz || hz > kMaxFrequencyHz)
        return std::nullopt;
    return hz;
}

QString formatted(double value)
{
    return formatNumber(QString::number(value, 'f', 6));
}

}  // namespace client::frequency_input
