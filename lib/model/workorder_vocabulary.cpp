/*
 * Translates the work-order codes into labels, tag colours, icons and display texts. Each family
 * of codes has a table pairing the code with a member function of the translation object, and one
 * lookup template serves all of them. The same tables supply the code lists for types and
 * statuses, so labels and choices cannot drift apart there. The lookups for labels, colours and
 * icons have a fallback for unknown codes, so a code without an entry still shows something.
 */
#include "model/workorder_vocabulary.h"

#include "base/date_patterns.h"
#include "base/l10n/gen/app_l10n.h"

#include <QLocale>

#include <array>
#include <utility>

namespace client {

namespace {

using Label = QString (l10n::AppL10n::*)() const;
using Row = std::pair<const char*, Label>;

// The table stores pointers to member functions, not texts, so the label is fetched at call time
// in the language of the object passed in. Codes must match exactly, case included; an unknown
// code is returned as its own label.
template <std::size_t N>
QString labelOf(const l10n::AppL10n& t, const std::array<Row, N>& rows, const QString& code)
{
    for (const auto& [rowCode, label] : rows) {
        if (code == QLatin1String(rowCode))
            return (t.*label)();
    }
    return code;
}

using T = l10n::AppL10n;

// The order of these rows is also the order in which workorderTypeCodes lists them, so moving a
// row changes that list.
const std::array<Row, 4> kTypes{{
    {"GENERAL", &T::workorderTypeGeneral},
    {"ALARM_PROCESSING", &T::workorderTypeAlarmProcessing},
    {"DEVICE_MAINTENANCE", &T::workorderTypeDeviceMaintenance},
    {"INSTALLATION_DEBUGGING", &T::workorderTypeInstallationDebugging},
}};

// As with the types, row order is what workorderStatusCodes returns. A new status also needs a
// case in workorderStatusTheme, or it takes the neutral colour.
const std::array<Row, 4> kStatuses{{
    {"OPEN", &T::workorderStatusOpen},
    {"PROCESSING", &T::workorderStatusProcessing},
    {"WAIT_ACCEPTANCE", &T::workorderStatusWaitAcceptance},
    {"CLOSED", &T::workorderStatusClosed},
}};

const std::array<Row, 10> kEvents{{
    {"CREATE", &T::workorderEventCreate},
    {"SET_STATUS", &T::workorderEventSetStatus},
    {"ASSIGN", &T::workorderEventAssign},
    {"UNASSIGN", &T::workorderEventUnassign},
    {"ADD_COLLABORATOR", &T::workorderEventAddCollaborator},
    {"REMOVE_COLLABORATOR", &T::workorderEventRemoveCollaborator},
    {"ADD_REF", &T::workorderEventAddRef},
    {"REMOVE_REF", &T::workorderEventRemoveRef},
    {"COMMENT", &T::workorderEventComment},
    {"UPDATE", &T::workorderEventUpdate},
}};

// A new kind of entity needs a row here for its label, a case in workorderEntityIcon for its icon
// and, if users may pick it, an entry in workorderSelectableEntityTypes.
const std::array<Row, 5> kEntities{{
    {"USER", &T::workorderEntityUser},
    {"PROJECT", &T::workorderEntityProject},
    {"POINT", &T::workorderEntityPoint},
    {"DEVICE", &T::workorderEntityDevice},
    {"ALARM", &T::workorderEntityAlarm},
}};

const std::array<Row, 3> kRoles{{
    {"ASSIGNEE", &T::workorderRoleAssignee},
    {"COLLABORATOR", &T::workorderRoleCollaborator},
    {"RELATED", &T::workorderRoleRelated},
}};

// Copies the first column in row order. The size is a template parameter, so tables of different
// lengths share this code.
template <std::size_t N>
QStringList codesOf(const std::array<Row, N>& rows)
{
    QStringList codes;
    for (const auto& row : rows)
        codes.append(QLatin1String(row.first));
    return codes;
}

// Works back from the translation object's locale name to the language value that dateTimePattern
// takes. A name not matched here, "en" among them, gets the US English pattern, so a new language
// needs its own branch.
l10n::Language languageOf(const l10n::AppL10n& t)
{
    const QString name = t.localeName();
    if (name == QLatin1String("zh"))
        return l10n::Language::zh_CN;
    if (name == QLatin1String("zh_HK"))
        return l10n::Language::zh_HK;
    if (name == QLatin1String("ru"))
        return l10n::Language::ru_RU;
    return l10n::Language::en_US;
}

}  // namespace

const QStringList& workorderTypeCodes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Codes do not depend on the language, so nothing has to be rebuilt when it
    // changes.
    static const QStringList kCodes = codesOf(kTypes);
    return kCodes;
}

const QStringList& workorderStatusCodes()
{
    static const QStringList kCodes = codesOf(kStatuses);
    return kCodes;
}

const QStringList& workorderSelectableEntityTypes()
{
    // Kept by hand rather than taken from kEntities: it leaves out USER and has an order of its
    // own.
    static const QStringList kCodes{QStringLiteral("PROJECT"), QStringLiteral("POINT"), QStringLiteral("ALARM"),
                                    QStringLiteral("DEVICE")};
    return kCodes;
}

QString workorderTypeLabel(const l10n::AppL10n& t, const QString& code) { return labelOf(t, kTypes, code); }
QString workorderStatusLabel(const l10n::AppL10n& t, const QString& code) { return labelOf(t, kStatuses, code); }
QString workorderEventTypeLabel(const l10n::AppL10n& t, const QString& code) { return labelOf(t, kEvents, code); }
QString workorderEntityTypeLabel(const l10n::AppL10n& t, const QString& code) { return labelOf(t, kEntities, code); }
QString workorderRefRoleLabel(const l10n::AppL10n& t, const QString& code) { return labelOf(t, kRoles, code); }

WorkorderTagTheme workorderStatusTheme(const QString& code)
{
    if (code == QLatin1String("OPEN"))
        return WorkorderTagTheme::primary;
    if (code == QLatin1String("PROCESSING"))
        return WorkorderTagTheme::warning;
    if (code == QLatin1String("WAIT_ACCEPTANCE"))
        return WorkorderTagTheme::success;
    // Reached for CLOSED as well as for an unknown status.
    return WorkorderTagTheme::neutral;
}

WorkorderEntityIcon workorderEntityIcon(const QString& code)
{
    if (code == QLatin1String("USER"))
        return WorkorderEntityIcon::user;
    if (code == QLatin1String("PROJECT"))
        return WorkorderEntityIcon::folder;
    if (code == QLatin1String("POINT"))
        return WorkorderEntityIcon::location;
    if (code == QLatin1String("DEVICE"))
        return WorkorderEntityIcon::device;
    if (code == QLatin1String("ALARM"))
        return WorkorderEntityIcon::alarm;
    // An unknown entity type gets the general link icon, in line with its label, which falls back
    // to the bare code.
    return WorkorderEntityIcon::link;
}

QString workorderDateTimeFormat(const l10n::AppL10n& t) { return dateTimePattern(languageOf(t)); }

// The C locale: the pattern is digits and separators only.
QString formatWorkorderDateTime(const l10n::AppL10n& t, const QDateTime& moment)
{
    return QLocale::c().toString(moment, workorderDateTimeFormat(t));
}

// Order is priority: the first text with something besides white space wins and comes back
// trimmed. None is returned when the list is empty or holds only unset and blank texts.
std::optional<QString> firstNotBlank(const QList<std::optional<QString>>& texts)
{
    for (const auto& text : texts) {
        if (!text)
            continue;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

// Steps are 1024-based although the units read KB and MB: 1023 gives "1023 B", 1536 gives "1.5 KB"
// and 1048576 gives "1.0 MB".
QString formatWorkorderFileSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * kKiB;
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding, so a size just below the limit, 1048575, shows as
    // "1024.0 KB". The cast to double keeps the fraction that whole-number division would lose.
    if (bytes < kMiB)
        return QString::number(double(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
    // The largest unit, so bigger sizes just grow in number: 5 * 1024 MB shows as "5120.0 MB".
    return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace client
