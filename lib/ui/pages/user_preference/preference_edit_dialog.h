#pragma once

// The add and edit dialog of a preference: the key (read-only when editing), the
// value as JSON text, an error box and Cancel / Save. Save checks the input
// (checkPreferenceEdit) and closes the overlay holding it with {key, value as JSON
// text} only when it passes; otherwise the error shows and the dialog stays.

#include "ui/pages/user_preference/preference_edit.h"

#include <QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace client {

class PreferenceEditDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr double kMaxHeight = 0.84;

    // `entry` none: adding, with `listedKeys` refused.
    PreferenceEditDialog(std::optional<std::pair<QString, Json>> entry, QStringList listedKeys,
                         QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* keyField() const { return _key; }
    [[nodiscard]] QPlainTextEdit* valueField() const { return _value; }
    [[nodiscard]] QPushButton* saveButton() const { return _saveButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    // Empty while no error shows.
    [[nodiscard]] QString errorText() const;

    // What the overlay closed with, back as a result; none for a cancel.
    [[nodiscard]] static std::optional<PreferenceEditResult> resultOf(const QVariant& closedWith);

private:
    void _trySave();

    QStringList _listedKeys;
    QLineEdit* _key;
    QPlainTextEdit* _value;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _saveButton;
};

}  // namespace client
