/*
 * Shows one frequency as a slider and as text, in hertz or seconds per sample, and turns moves and
 * typing back into hertz. User input doesn't change _hz: it is only sent out by frequencyChanged,
 * and the owner's setFrequency stores it and redraws both controls. The unit affects display and
 * conversion alone.
 */
#include "ui/device_home/frequency_input_field.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "ui/components/glyph_icon.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace fi = frequency_input;

FrequencyInputField::FrequencyInputField(double hz, QWidget* parent) : QWidget(parent), _hz(hz)
{
    setObjectName(QStringLiteral("frequencyInputField"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* sliderRow = new QHBoxLayout;
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("frequencySlider"));
    _slider->setRange(0, kFrequencySliderSteps);
    _sliderUnit = new QLabel(this);
    sliderRow->addWidget(_slider, 1);
    sliderRow->addWidget(_sliderUnit);
    column->addLayout(sliderRow);

    auto* inputRow = new QHBoxLayout;
    _input = new QLineEdit(this);
    _input->setObjectName(QStringLiteral("frequencyInput"));
    // Decimal, no sign: the keyboard an on-screen input method offers.
    _input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Shapes the text only: no sign, no exponent, at most six decimals, and a point as decimal
    // mark whatever the app's language. Whether the number is a usable frequency is decided later,
    // in _onTyped.
    auto* validator = new QDoubleValidator(0, 1e12, 6, _input);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    _input->setValidator(validator);
    _inputUnit = new QLabel(this);
    _swap = new QToolButton(this);
    _swap->setObjectName(QStringLiteral("frequencySwap"));
    _swap->setAutoRaise(true);
    _swap->setIcon(QIcon(paintGlyph(18, palette().color(QPalette::WindowText), [](QPainter& p) {
        // Two opposed arrows.
        p.drawLine(QPointF(4, 8), QPointF(20, 8));
        p.drawLine(QPointF(16, 4), QPointF(20, 8));
        p.drawLine(QPointF(4, 16), QPointF(20, 16));
        p.drawLine(QPointF(4, 16), QPointF(8, 20));
    })));
    _swap->setCursor(Qt::PointingHandCursor);
    inputRow->addWidget(_input, 1);
    inputRow->addWidget(_inputUnit);
    inputRow->addWidget(_swap);
    column->addLayout(inputRow);

    connect(_slider, &QSlider::valueChanged, this, &FrequencyInputField::_onSlider);
    // textEdited is silent when code calls setText, so writing the text needs no flag. The
    // slider's valueChanged also fires for setValue, which is why _placing exists.
    connect(_input, &QLineEdit::textEdited, this, &FrequencyInputField::_onTyped);
    connect(_swap, &QToolButton::clicked, this, &FrequencyInputField::toggleUnit);
    _retranslate();
    _placeSlider();
    _updateTextController();
}

QString FrequencyInputField::unitText() const
{
    return _unit == FrequencyUnit::hertz ? QStringLiteral("Hz") : l10n::AppL10n::of().paramsSeconds();
}

void FrequencyInputField::setFrequency(double hz)
{
    // An owner that echoes the frequency already held changes nothing, so the text being typed
    // keeps its form and cursor.
    if (hz == _hz)
        return;
    _hz = hz;
    _placeSlider();
    _updateTextController();
}

void FrequencyInputField::toggleUnit()
{
    // Changes the view, not the frequency: 50 Hz is the same rate as 0.02 seconds per sample, so
    // nothing is emitted. The unit must change first because the three calls below read it.
    _unit = _unit == FrequencyUnit::hertz ? FrequencyUnit::secondsPerSample : FrequencyUnit::hertz;
    _retranslate();
    _placeSlider();
    _updateTextController();
}

void FrequencyInputField::_onSlider(int step)
{
    if (_placing)
        return;
    // The step becomes a position on the slider's scale for the current unit, and that position
    // becomes hertz.
    const double hz = fi::fromSlider(fi::sliderStepValue(step, _unit), _unit);
    debugLog(QStringLiteral("_FrequencyInputField change to :") + QString::number(hz));
    Q_EMIT frequencyChanged(hz);
}

void FrequencyInputField::_onTyped(const QString& text)
{
    if (const std::optional<double> hz = fi::fromTyped(text, _unit))
        Q_EMIT frequencyChanged(*hz);
}

void FrequencyInputField::_updateTextController()
{
    const QString text = fi::formatted(fi::displayed(_hz, _unit));
    // setText moves the cursor to the end and clears the undo history, so equal text is left
    // alone.
    if (_input->text() != text)
        _input->setText(text);
}

void FrequencyInputField::_placeSlider()
{
    // Placing is no move of the user's: it reports nothing.
    _placing = true;
    // setValue calls _onSlider before it returns, so the flag need only cover this line. Steps are
    // whole numbers; without the flag, the frequency of the nearest step could be reported in
    // place of the exact _hz.
    _slider->setValue(fi::sliderStep(fi::sliderValue(_hz, _unit), _unit));
    _placing = false;
}

void FrequencyInputField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void FrequencyInputField::_retranslate()
{
    _sliderUnit->setText(unitText());
    _inputUnit->setText(unitText());
    _swap->setToolTip(l10n::AppL10n::of().paramsSwitchUnit());
}

}  // namespace client
