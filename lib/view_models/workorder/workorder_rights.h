#pragma once

// What the current user may do with a work order, worked out from the user's roles
// and the work order's people. Screen gates only: the platform decides again on
// every change. Roles are trimmed and lower-cased before they are compared.

#include "cloud/model/user.h"
#include "cloud/model/workorder_view.h"

#include <QStringList>

#include <optional>

namespace client {

// ziv-admin, qev-platform-admin, qev-vendor-maintainer: these may also delete.
[[nodiscard]] bool hasWorkorderAdminRole(const std::optional<cloud::User>& user);
// The administrator roles and qev-region-admin, qev-dealer-admin, qev-customer-admin,
// qev-region-maintainer.
[[nodiscard]] bool hasWorkorderManagerRole(const std::optional<cloud::User>& user);

struct WorkorderRights {
    bool canEdit = false;
    bool canManageAssignees = false;
    bool canManageCollaborators = false;
    bool canAct = false;
    // In the fixed status order.
    QStringList allowedStatuses;

    bool operator==(const WorkorderRights&) const = default;
};

// The creator record's userId when there is a record, else createdBy; trimmed.
[[nodiscard]] QString workorderCreatorId(const cloud::WorkorderView& detail);

// Creator: the creator record's userId when there is a record, else createdBy. An
// empty id never matches anyone; roles keep their rights without an id.
[[nodiscard]] WorkorderRights workorderRights(const std::optional<cloud::User>& user,
                                              const cloud::WorkorderView& detail);

// What the status dropdown offers: the current status and the allowed ones, in the
// fixed order (a current status outside it first).
[[nodiscard]] QStringList workorderStatusChoices(const QString& current, const QStringList& allowed);
// The dropdown replaces the plain status when the user can act and an allowed status
// differs from the current one.
[[nodiscard]] bool offersStatusChange(const WorkorderRights& rights, const QString& current);

}  // namespace client
