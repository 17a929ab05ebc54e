/*
 * Puts a stepper above a finer-grained slider and keeps the two in step. A slider move updates the
 * label, then the stepper, then calls the callback. A stepper edit only calls the callback; the
 * slider follows when the owner passes the value back through setValue().
 */
#include "ui/components/number_input_slider.h"

#include "ui/device_home/measurement/cruise_stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace client {

NumberInputSlider::NumberInputSlider(l10n::Text label, int value, int min, int max,
                                     std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _stepper = new CruiseStepper(label, min, max, value, this);
    column->addWidget(_stepper);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("numberSlider"));
    _slider->setFixedWidth(kSliderWidth);
    // The slider counts tenths: a range of 0 to 8000 becomes 0 to 80000, and an arrow key moves it
    // by one whole unit.
    _slider->setRange(min * kStepsPerUnit, max * kStepsPerUnit);
    _slider->setSingleStep(kStepsPerUnit);
    _slider->setPageStep(kStepsPerUnit * 100);
    _slider->setValue(value * kStepsPerUnit);
    _sliderLabel = new QLabel(this);
    _sliderLabel->setObjectName(QStringLiteral("numberSliderLabel"));
    _sliderLabel->setMinimumWidth(_sliderLabel->fontMetrics().horizontalAdvance(QString::number(max)) + 4);
    _sliderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(_slider);
    line->addWidget(_sliderLabel);
    column->addLayout(line);
    _showPosition();

    connect(_stepper, &CruiseStepper::valueEdited, this, [this](int v) {
        if (_onChanged)
            _onChanged(v);
    });
    connect(_slider, &QSlider::valueChanged, this, [this] {
        _showPosition();
        // The box cuts where the label rounds: at slider value 127 the position is 12.7, the box
        // gets 12 and the label shows 13.
        const int whole = static_cast<int>(std::trunc(position()));
        _stepper->setValue(whole);
        if (_onChanged)
            _onChanged(whole);
    });
}

void NumberInputSlider::setValue(int value)
{
    if (_stepper->value() != value)
        _stepper->setValue(value);
    // A slider left between two whole numbers stays where the user put it.
    if (static_cast<int>(std::trunc(position())) != value) {
        // Without the blocker the slider's handler would call the callback for a value the owner
        // has just set. It also skips the label, hence the explicit _showPosition().
        const QSignalBlocker quiet(_slider);
        _slider->setValue(value * kStepsPerUnit);
        _showPosition();
    }
}

int NumberInputSlider::value() const
{
    return _stepper->value();
}

double NumberInputSlider::position() const
{
    return static_cast<double>(_slider->value()) / kStepsPerUnit;
}

void NumberInputSlider::_showPosition()
{
    _sliderLabel->setText(QString::number(std::lround(position())));
}

}  // namespace client
