#pragma once

// The rules of the sampling-frequency control, widget-free: the frequency is kept in
// hertz and shown either in hertz or in seconds per sample. Whatever the control
// hands out lies within kMinFrequencyHz..kMaxFrequencyHz.

#include <QString>

#include <optional>

namespace client {

enum class FrequencyUnit { hertz, secondsPerSample };

inline constexpr double kMinFrequencyHz = 0.000001;
inline constexpr double kMaxFrequencyHz = 60;
// The slider is integer: its real range is cut into this many steps, so both ends
// are reachable exactly.
inline constexpr int kFrequencySliderSteps = 60000;

namespace frequency_input {

// `hz` as shown in `unit`: itself, or its reciprocal.
[[nodiscard]] double displayed(double hz, FrequencyUnit unit);
// The slider's lower end in `unit` (its upper end is always 60).
[[nodiscard]] double sliderMinimum(FrequencyUnit unit);
// The slider's position for `hz`: the displayed value clamped into the slider's range
// (not a number shows the minimum, infinite shows 60).
[[nodiscard]] double sliderValue(double hz, FrequencyUnit unit);
// The frequency at slider position `value`, clamped into the allowed range (not a
// number gives the minimum, infinite the maximum).
[[nodiscard]] double fromSlider(double value, FrequencyUnit unit);
// Position <-> integer slider step in 0..kFrequencySliderSteps.
[[nodiscard]] int sliderStep(double value, FrequencyUnit unit);
[[nodiscard]] double sliderStepValue(int step, FrequencyUnit unit);
// The frequency a typed text stands for, or none when it does not parse or lies
// outside the allowed range (0 seconds: infinite hertz, none).
[[nodiscard]] std::optional<double> fromTyped(const QString& text, FrequencyUnit unit);
// Six decimals, then the trailing zeros and a bare decimal point dropped:
// 1.000000 -> "1", 0.500000 -> "0.5".
[[nodiscard]] QString formatted(double value);

}  // namespace frequency_input
}  // namespace client
