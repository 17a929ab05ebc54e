/*
 * Turns a work order's references into the id lists, yes-or-no answers and texts that its
 * reference sections need. Nothing is stored: each function works from the detail passed in. The
 * id lists all come from idsOf(), which filters by role and entity type, and the project look-up
 * takes the first id of such a list. The creator comes from workorderCreatorId(), so the exclusion
 * list and the rights agree on who that is.
 */
#include "view_models/workorder/workorder_ref_rules.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "view_models/workorder/workorder_rights.h"

namespace client {
namespace {

QStringList idsOf(const cloud::WorkorderView& detail, const char* role, const QString& entityType)
{
    QStringList ids;
    for (const cloud::WorkorderEntityRef& ref : detail.refs) {
        const QString id = ref.entityId.trimmed();
        // The id is trimmed before the test, so a reference whose id is just spaces is dropped.
        // Duplicates stay, in the detail's order.
        if (ref.refRole == QLatin1String(role) && ref.entityType == entityType && !id.isEmpty())
            ids.append(id);
    }
    return ids;
}

}  // namespace

QList<cloud::WorkorderEntityRef> workorderRefsOfRole(const cloud::WorkorderView& detail, const QString& role)
{
    QList<cloud::WorkorderEntityRef> refs;
    for (const cloud::WorkorderEntityRef& ref : detail.refs) {
        if (ref.refRole == role)
            refs.append(ref);
    }
    return refs;
}

QStringList workorderExcludedAssigneeIds(const cloud::WorkorderView& detail)
{
    return idsOf(detail, kWorkorderRoleAssignee, QStringLiteral("USER"));
}

QStringList workorderExcludedCollaboratorIds(const cloud::WorkorderView& detail)
{
    QStringList ids = idsOf(detail, kWorkorderRoleCollaborator, QStringLiteral("USER"));
    // A creator who is also a collaborator ends up in the list twice, so its length is not a count
    // of people.
    if (const QString creator = workorderCreatorId(detail); !creator.isEmpty())
        ids.append(creator);
    return ids;
}

QStringList workorderRelatedEntityIds(const cloud::WorkorderView& detail, const QString& entityType)
{
    return idsOf(detail, kWorkorderRoleRelated, entityType);
}

bool canOpenWorkorderRef(const cloud::WorkorderView& detail, const cloud::WorkorderEntityRef& ref)
{
    if (ref.refRole != QLatin1String(kWorkorderRoleRelated) || ref.entityId.trimmed().isEmpty()
        || ref.entityType == QLatin1String("USER"))
        return false;
    // An alarm is looked up in the detail itself, so a reference to one the detail does not hold
    // stays closed even with a valid id.
    if (ref.entityType == QLatin1String("ALARM"))
        return workorderRelatedAlarm(detail, ref.entityId).has_value();
    return true;
}

std::optional<QString> workorderRelatedProjectId(const cloud::WorkorderView& detail)
{
    const QStringList ids = workorderRelatedEntityIds(detail, QStringLiteral("PROJECT"));
    // With several related projects the order of the detail's references decides which one wins.
    return ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first());
}

QString workorderAddRefTitle(const l10n::AppL10n& t, const QString& role)
{
    if (role == QLatin1String(kWorkorderRoleAssignee))
        return t.workorderAddAssignee();
    if (role == QLatin1String(kWorkorderRoleCollaborator))
        return t.workorderAddCollaborator();
    return t.workorderAddRelation();
}

QString workorderAddRefText(const l10n::AppL10n& t, const QString& entityType, const QString& title, const QString& id)
{
    // A title of " Pump " is shown as "Pump"; one of spaces alone falls back to the id, which is
    // used untrimmed.
    const QString shown = title.trimmed().isEmpty() ? id : title.trimmed();
    return workorderEntityTypeLabel(t, entityType) + QStringLiteral(": ") + shown;
}

QString workorderRefCellSubtitle(const l10n::AppL10n& t, const WorkorderDetailLookups& lookups,
                                 const cloud::WorkorderEntityRef& ref)
{
    const QString subtitle = lookups.entityDisplaySubtitle(ref.entityType, ref.entityId);
    if (!subtitle.isEmpty())
        return subtitle;
    return workorderRefRoleLabel(t, ref.refRole) + QStringLiteral(" · ") + workorderEntityTypeLabel(t, ref.entityType);
}

}  // namespace client
