#pragma once

// The rules of the preference editor and the value's text form. Widget-free.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace l10n {
class AppL10n;
}

namespace client {

inline constexpr int kPreferenceKeyMaxUnits = 128;  // UTF-16 code units

struct PreferenceEditResult {
    QString key;  // trimmed
    Json value;   // an object
};

// The first rule the input fails, as the dialog's error text, else the result: a key
// (trimmed) of 1 to 128 units, not one of `takenKeys` (adding only), and a value that
// parses to a JSON object.
[[nodiscard]] std::variant<PreferenceEditResult, QString> checkPreferenceEdit(const QString& keyText,
                                                                            const QString& valueText,
                                                                            const QStringList& takenKeys,
                                                                            const l10n::AppL10n& table);

// Indented by two spaces per level; a value that cannot be written keeps its text
// form with the bad bytes replaced.
[[nodiscard]] QString formatPreferenceJson(const Json& value);

}  // namespace client
