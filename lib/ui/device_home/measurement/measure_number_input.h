#pragma once

// A seconds input of the start panel: its label above, the field with a hint and the
// unit, and its validation message under it. Edits keep digits only and stop at
// kMeasureInputMax. The message follows the user's edits once the field was edited,
// and appears on validate(); reset() clears it until the next edit.

#include "base/l10n/language_follower.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace client {

inline constexpr int kMeasureInputMax = 3600;

// None for a whole number from 1 to kMeasureInputMax, else the message to show.
[[nodiscard]] std::optional<QString> measureInputError(const QString& text);
// The whole number in `text`, `fallback` when there is none.
[[nodiscard]] int parseMeasureInput(const QString& text, int fallback);

class MeasureNumberInput final : public QWidget {
    Q_OBJECT
public:
    MeasureNumberInput(l10n::Text label, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] QLineEdit* field() const { return _field; }
    // The message shown, empty when none.
    [[nodiscard]] QString message() const;

    // Shows the field's message; true when it has none.
    bool validate();
    void reset();

private:
    void _showMessage();

    QLineEdit* _field;
    QLabel* _message;
    bool _checking = false;
};

}  // namespace client
