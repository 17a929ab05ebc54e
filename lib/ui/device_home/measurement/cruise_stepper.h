#pragma once

// One cruise setting row: its label at the left, then minus, the editable number and
// plus, step 1, within [min, max]. valueEdited reports the user's changes only: each
// click, and a typed number when the edit is finished.

#include "base/l10n/language_follower.h"

#include <QWidget>

class QSpinBox;
class QToolButton;

namespace client {

class CruiseStepper final : public QWidget {
    Q_OBJECT
public:
    CruiseStepper(l10n::Text label, int min, int max, int value, QWidget* parent = nullptr);

    [[nodiscard]] int value() const;
    // Shows `value` (clamped) without reporting it.
    void setValue(int value);

    [[nodiscard]] QToolButton* minusButton() const { return _minus; }
    [[nodiscard]] QToolButton* plusButton() const { return _plus; }
    [[nodiscard]] QSpinBox* number() const { return _number; }

Q_SIGNALS:
    void valueEdited(int value);

private:
    QToolButton* _minus;
    QSpinBox* _number;
    QToolButton* _plus;
    bool _setting = false;
};

}  // namespace client
