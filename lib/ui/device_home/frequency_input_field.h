#pragma once

// The sampling-frequency control of the parameter panel: a slider over a number input
// with its unit and a swap button (hertz or seconds per sample). It hands out only
// frequencies within kMinFrequencyHz..kMaxFrequencyHz, through frequencyChanged; a
// typed value outside them is ignored and stays as typed. The owner passes the
// frequency back with setFrequency.

#include "view_models/frequency_input.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace client {

class FrequencyInputField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 180;

    explicit FrequencyInputField(double hz, QWidget* parent = nullptr);

    // Rewrites the text only for a frequency that differs from the previous one.
    void setFrequency(double hz);
    void toggleUnit();

    [[nodiscard]] FrequencyUnit unit() const { return _unit; }
    [[nodiscard]] QSlider* slider() const { return _slider; }
    [[nodiscard]] QLineEdit* input() const { return _input; }
    [[nodiscard]] QToolButton* swapButton() const { return _swap; }
    [[nodiscard]] QString unitText() const;

Q_SIGNALS:
    void frequencyChanged(double hz);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _onSlider(int step);
    void _onTyped(const QString& text);
    void _updateTextController();
    void _placeSlider();
    void _retranslate();

    double _hz;
    FrequencyUnit _unit = FrequencyUnit::hertz;
    QSlider* _slider;
    QLabel* _sliderUnit;
    QLineEdit* _input;
    QLabel* _inputUnit;
    QToolButton* _swap;
    bool _placing = false;
};

}  // namespace client
