#pragma once

// What the work-order list asks the platform for and what its cards and filter
// menus say: the applied keyword and filters become the search of one page, and a
// page's total decides whether another follows.

#include "cloud/model/workorder_view.h"
#include "cloud/service/workorder_filter.h"

#include <QList>
#include <QString>

#include <optional>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

// Every status but CLOSED.
inline constexpr const char* kUnclosedStatusFilter = "__UNCLOSED__";

struct WorkorderListFilters {
    QString keyword;                                                   // trimmed
    std::optional<QString> status = QString::fromLatin1(kUnclosedStatusFilter);  // none: all statuses
    std::optional<QString> workorderType;                              // none: all types

    bool operator==(const WorkorderListFilters&) const = default;
};

// The search of every page under `filters`.
[[nodiscard]] cloud::WorkorderSearch workorderListSearch(const WorkorderListFilters& filters);
[[nodiscard]] qint64 workorderPageOffset(int pageKey);
[[nodiscard]] bool workorderHasNextPage(qint64 offset, qint64 total);

// One option of a filter menu; the empty value stands for none.
struct WorkorderFilterOption {
    QString value;
    QString label;

    bool operator==(const WorkorderFilterOption&) const = default;
};

[[nodiscard]] QString workorderStatusMenuHeading(const l10n::AppL10n& t, const std::optional<QString>& status);
[[nodiscard]] QList<WorkorderFilterOption> workorderStatusMenuOptions(const l10n::AppL10n& t);
[[nodiscard]] QString workorderTypeMenuHeading(const l10n::AppL10n& t, const std::optional<QString>& type);
[[nodiscard]] QList<WorkorderFilterOption> workorderTypeMenuOptions(const l10n::AppL10n& t);
// The filter a chosen menu value stands for.
[[nodiscard]] std::optional<QString> workorderFilterOf(const QString& value);

// The small facts of one list card.
struct WorkorderCardFacts {
    QString createdBy;     // the creator's label, else createdBy, else "-"
    QString assignees;     // labels joined with "、", else "Unassigned"
    QString collaborators; // joined the same way; empty: not shown
    std::optional<QString> created;  // none: not shown

    bool operator==(const WorkorderCardFacts&) const = default;
};

[[nodiscard]] WorkorderCardFacts workorderCardFacts(const l10n::AppL10n& t, const cloud::WorkorderView& view);
// The creator's label, else the work order's createdBy, else "-".
[[nodiscard]] QString workorderCreatorLabel(const cloud::WorkorderView& view);

}  // namespace client
