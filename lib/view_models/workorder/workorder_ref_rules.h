#pragma once

// The rules of the detail's three reference sections: which references each lists,
// which ids the pickers leave out, which references open, the project a point is
// opened in, and the texts of a reference cell and of the add confirmation.

#include "cloud/model/workorder_view.h"
#include "view_models/workorder/workorder_detail_displays.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

inline constexpr const char* kWorkorderRoleAssignee = "ASSIGNEE";
inline constexpr const char* kWorkorderRoleCollaborator = "COLLABORATOR";

// The references of one role, in the detail's order.
[[nodiscard]] QList<cloud::WorkorderEntityRef> workorderRefsOfRole(const cloud::WorkorderView& detail,
                                                                   const QString& role);

// The trimmed, non-empty ids of the USER references of that role.
[[nodiscard]] QStringList workorderExcludedAssigneeIds(const cloud::WorkorderView& detail);
// The collaborators and the creator: the creator can be assigned, never made a
// collaborator.
[[nodiscard]] QStringList workorderExcludedCollaboratorIds(const cloud::WorkorderView& detail);
// The trimmed, non-empty ids of the RELATED references of that entity type.
[[nodiscard]] QStringList workorderRelatedEntityIds(const cloud::WorkorderView& detail, const QString& entityType);

// A RELATED reference with an id that is not a user; an alarm only when the detail
// holds that alarm.
[[nodiscard]] bool canOpenWorkorderRef(const cloud::WorkorderView& detail, const cloud::WorkorderEntityRef& ref);

// The first RELATED PROJECT reference's trimmed id.
[[nodiscard]] std::optional<QString> workorderRelatedProjectId(const cloud::WorkorderView& detail);

// "Add Assignee", "Add Collaborator", else "Add Relation".
[[nodiscard]] QString workorderAddRefTitle(const l10n::AppL10n& t, const QString& role);
// The add confirmation's text: the type's label, ": " and the title (its id when blank).
[[nodiscard]] QString workorderAddRefText(const l10n::AppL10n& t, const QString& entityType, const QString& title,
                                          const QString& id);

// A cell's subtitle: the shown subtitle, else the role's and the type's labels.
[[nodiscard]] QString workorderRefCellSubtitle(const l10n::AppL10n& t, const WorkorderDetailLookups& lookups,
                                               const cloud::WorkorderEntityRef& ref);

}  // namespace client
