#pragma once

// The labels of the office screens' codes: the 13 monitoring (project) types, the
// Chinese type names older projects stored in their place, and the platform's alarm
// severities. None of them fails: a text outside its table comes back unchanged.

#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

// The 13 codes in the type picker's order: FOUNDATION_PIT, DAM, SLOPE, … CUSTOM.
[[nodiscard]] const QStringList& monitoringTypeCodes();

// The code's label in that table's language; another text unchanged, none the empty text.
[[nodiscard]] QString monitoringTypeLabel(const l10n::AppL10n& t, const std::optional<QString>& code);

// The stored value trimmed: empty or none gives none; a code stays; one of the 23
// stored Chinese names ("边坡", "大壩", …) gives its code; any other text comes back trimmed.
[[nodiscard]] std::optional<QString> monitoringTypeCodeFromStoredValue(const std::optional<QString>& value);

// INDETERMINATE, WARNING, MINOR, MAJOR, CRITICAL in that table's language; any other
// text unchanged.
[[nodiscard]] QString alarmSeverityLabel(const l10n::AppL10n& t, const QString& code);

}  // namespace client
