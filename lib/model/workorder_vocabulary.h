#pragma once

// The words every work-order screen shares: the codes of types, statuses, history
// events, related-entity types and relation roles with their labels, the status tag
// themes, the entity icons, the one date-time form and the file-size text. A code
// outside its table is shown as the code itself.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

// GENERAL, ALARM_PROCESSING, DEVICE_MAINTENANCE, INSTALLATION_DEBUGGING: the order
// in which types are offered.
[[nodiscard]] const QStringList& workorderTypeCodes();
// OPEN, PROCESSING, WAIT_ACCEPTANCE, CLOSED.
[[nodiscard]] const QStringList& workorderStatusCodes();
// What the entity-type sheet offers, in its order: PROJECT, POINT, ALARM, DEVICE.
[[nodiscard]] const QStringList& workorderSelectableEntityTypes();

inline constexpr const char* kWorkorderTypeGeneral = "GENERAL";
inline constexpr const char* kWorkorderRoleRelated = "RELATED";

[[nodiscard]] QString workorderTypeLabel(const l10n::AppL10n& t, const QString& code);
[[nodiscard]] QString workorderStatusLabel(const l10n::AppL10n& t, const QString& code);
[[nodiscard]] QString workorderEventTypeLabel(const l10n::AppL10n& t, const QString& code);
[[nodiscard]] QString workorderEntityTypeLabel(const l10n::AppL10n& t, const QString& code);
[[nodiscard]] QString workorderRefRoleLabel(const l10n::AppL10n& t, const QString& code);

// The status tag on a list card; any status outside the table is neutral.
enum class WorkorderTagTheme { primary, warning, success, neutral };
[[nodiscard]] WorkorderTagTheme workorderStatusTheme(const QString& code);

// The icon of an entity type; the screens paint it (link for any other type).
enum class WorkorderEntityIcon { user, folder, location, device, alarm, link };
[[nodiscard]] WorkorderEntityIcon workorderEntityIcon(const QString& code);

// The date-time pattern of every work-order screen, the language's numeric date and
// the 24-hour time (dateTimePattern of the table's language).
[[nodiscard]] QString workorderDateTimeFormat(const l10n::AppL10n& t);
// `moment` by that pattern, in the time zone it carries (no conversion).
[[nodiscard]] QString formatWorkorderDateTime(const l10n::AppL10n& t, const QDateTime& moment);

// The first text that is not blank, trimmed; none when there is none.
[[nodiscard]] std::optional<QString> firstNotBlank(const QList<std::optional<QString>>& texts);

// "512 B", "1.5 KB" (from 1,024), "200.0 MB" (from 1,048,576).
[[nodiscard]] QString formatWorkorderFileSize(qint64 bytes);

}  // namespace client
