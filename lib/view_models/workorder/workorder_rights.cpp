/*
 * Works out screen rights by combining two sources: the user's roles, matched against fixed sets,
 * and the user's id, matched against the work order's creator, collaborators and assignees.
 * workorderRights() gathers these facts and derives the flags and the allowed statuses from them.
 * workorderStatusChoices() and offersStatusChange() then use those statuses to fill the dropdown
 * and to decide whether it appears.
 */
#include "view_models/workorder/workorder_rights.h"

#include "model/workorder_vocabulary.h"

#include <QSet>

namespace client {
namespace {

const QSet<QString>& adminRoles()
{
    static const QSet<QString> roles{QStringLiteral("ziv-admin"), QStringLiteral("qev-platform-admin"),
                                     QStringLiteral("qev-vendor-maintainer")};
    return roles;
}

const QSet<QString>& managerRoles()
{
    // The union makes every administrator a manager too, so a check for managers need not ask for
    // administrators separately.
    static const QSet<QString> roles = adminRoles() + QSet<QString>{QStringLiteral("qev-region-admin"),
                                                                    QStringLiteral("qev-dealer-admin"),
                                                                    QStringLiteral("qev-customer-admin"),
                                                                    QStringLiteral("qev-region-maintainer")};
    return roles;
}

bool hasRoleIn(const std::optional<cloud::User>& user, const QSet<QString>& set)
{
    if (!user || !user->roles)
        return false;
    for (const QString& role : *user->roles) {
        // The sets hold lower-case names, so a new entry must be lower case as well or it can
        // never match.
        if (set.contains(role.trimmed().toLower()))
            return true;
    }
    return false;
}

bool listsUser(const QList<cloud::WorkorderUserInfo>& people, const QString& id)
{
    // Without this test a user with no id would match a person whose userId is blank.
    if (id.isEmpty())
        return false;
    for (const cloud::WorkorderUserInfo& person : people) {
        if (person.userId.trimmed() == id)
            return true;
    }
    return false;
}

}  // namespace

bool hasWorkorderAdminRole(const std::optional<cloud::User>& user)
{
    return hasRoleIn(user, adminRoles());
}

bool hasWorkorderManagerRole(const std::optional<cloud::User>& user)
{
    return hasRoleIn(user, managerRoles());
}

QString workorderCreatorId(const cloud::WorkorderView& detail)
{
    // A creator record wins even when its userId is blank: the result is then empty and createdBy
    // is not consulted.
    return (detail.creator ? detail.creator->userId : detail.workorder.createdBy.value_or(QString())).trimmed();
}

WorkorderRights workorderRights(const std::optional<cloud::User>& user, const cloud::WorkorderView& detail)
{
    const QString myId = user && user->userId ? user->userId->trimmed() : QString();
    const QString creatorId = workorderCreatorId(detail);
    const bool admin = hasWorkorderAdminRole(user);
    const bool manager = hasWorkorderManagerRole(user);
    // Two missing ids would compare equal, hence the test for an empty one.
    const bool creator = !myId.isEmpty() && myId == creatorId;
    const bool collaborator = listsUser(detail.collaborators, myId);
    const bool assignee = listsUser(detail.assignees, myId);

    WorkorderRights rights;
    rights.canEdit = admin || creator || collaborator;
    rights.canManageAssignees = manager;
    rights.canManageCollaborators = admin || creator;
    rights.canAct = rights.canEdit || assignee || manager;
    const bool opensAndCloses = admin || creator || collaborator;
    const bool works = admin || assignee || manager;
    for (const QString& code : workorderStatusCodes()) {
        const bool openOrClosed = code == QLatin1String("OPEN") || code == QLatin1String("CLOSED");
        // OPEN and CLOSED go to those who may edit, the other codes to those who do the work. A
        // plain assignee therefore gets everything except those two, a plain collaborator gets
        // just those two, and someone who is both gets the whole list.
        if (openOrClosed ? opensAndCloses : works)
            rights.allowedStatuses.append(code);
    }
    return rights;
}

QStringList workorderStatusChoices(const QString& current, const QStringList& allowed)
{
    QStringList choices;
    // An unknown current status is put in front, so the dropdown can still show it; the loop below
    // cannot add it again.
    if (!workorderStatusCodes().contains(current))
        choices.append(current);
    for (const QString& code : workorderStatusCodes()) {
        if (code == current || allowed.contains(code))
            choices.append(code);
    }
    return choices;
}

bool offersStatusChange(const WorkorderRights& rights, const QString& current)
{
    if (!rights.canAct)
        return false;
    // A list holding nothing but the current status offers no change, nor does an empty one.
    for (const QString& status : rights.allowedStatuses) {
        if (status != current)
            return true;
    }
    return false;
}

}  // namespace client
