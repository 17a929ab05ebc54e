#pragma once

// A stepper (minus, a number box that takes typed digits, plus) over min..max with a
// slider under it. The box shows the owner's value and follows it when the owner
// passes another; the stepper's changes go to the callback as they are; a slider
// move puts its position, cut to a whole number, into the box and then the callback.
// The slider moves in tenths, and its own label shows its position rounded.
//
//   auto* brightness = new NumberInputSlider(&T::pwmBrightness, 2000, 0, 8000,
//                                            [form](int v) { form->setBrightness(v); });

#include "base/l10n/language_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace client {

class CruiseStepper;

class NumberInputSlider final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderWidth = 230;
    static constexpr int kStepsPerUnit = 10;

    NumberInputSlider(l10n::Text label, int value, int min, int max, std::function<void(int)> onChanged,
                      QWidget* parent = nullptr);

    // The owner's value; the box and the slider follow when it differs from theirs.
    void setValue(int value);
    // What the box shows.
    [[nodiscard]] int value() const;
    [[nodiscard]] double position() const;

    [[nodiscard]] CruiseStepper* stepper() const { return _stepper; }
    [[nodiscard]] QSlider* slider() const { return _slider; }
    [[nodiscard]] QLabel* sliderLabel() const { return _sliderLabel; }

private:
    void _showPosition();

    std::function<void(int)> _onChanged;
    CruiseStepper* _stepper;
    QSlider* _slider;
    QLabel* _sliderLabel;
};

}  // namespace client
