#pragma once

// The filter of the App's whole-number inputs: every edit keeps ASCII digits only,
// then an empty text is taken, a text that is no integer (too long for one) keeps
// the previous value, a value up to the maximum is taken as typed (leading zeros
// too), and a larger one becomes the maximum with the cursor after it. Only the
// user's edits are filtered; a text set by the program is shown as it is.

#include <QString>

class QLineEdit;

namespace client {

struct TextEditValue {
    QString text;
    int cursor = 0;

    bool operator==(const TextEditValue&) const = default;
};

// The value an edit from `previous` to `edited` leaves.
[[nodiscard]] TextEditValue filterMaxValueEdit(const TextEditValue& previous, const TextEditValue& edited, qint64 max);

// Filters the user's edits of `edit` from now on (the filter belongs to the edit).
void installMaxValueInputFilter(QLineEdit* edit, qint64 max);

// Sets the text of a filtered edit without filtering it, for values the program
// shows as they came (a loaded value above the maximum stays as it is).
void setUnfilteredText(QLineEdit* edit, const QString& text);

}  // namespace client
