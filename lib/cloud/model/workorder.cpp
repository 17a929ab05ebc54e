/*
 * Turns JSON of a work order, its people, entity references and attachments into plain records.
 * Each fromJson looks a member up, getting null for an absent one, and hands it to a reader of the
 * workorder namespace. textValue gives the plain QString fields an empty text for none, while
 * stringValue and dateTimeValue leave an optional unset, so a gap in the reply does not stop the
 * read.
 */
#include "cloud/model/workorder.h"

#include "cloud/model/workorder_values.h"
#include "cloud/model/ziv_values.h"

namespace cloud {

using client::Json;
using workorder::dateTimeValue;
using workorder::stringValue;
using workorder::textValue;
using ziv::member;
using ziv::memberOr;

Workorder Workorder::fromJson(const Json& map)
{
    Workorder w;
    w.id = textValue(member(map, "id"));
    w.workorderType = stringValue(member(map, "workorderType"));
    w.title = textValue(member(map, "title"));
    w.description = textValue(member(map, "description"));
    // Assigned only when there is a text, so a missing, null or blank status keeps the default
    // "OPEN".
    if (auto status = stringValue(member(map, "status")))
        w.status = std::move(*status);
    w.createdBy = stringValue(member(map, "createdBy"));
    w.createTime = dateTimeValue(member(map, "createTime"));
    w.closedTime = dateTimeValue(member(map, "closedTime"));
    return w;
}

QString WorkorderUserInfo::label() const
{
    // Blank texts are passed over like unset ones: displayName " " with userName " Ann " gives
    // "Ann".
    for (const auto* candidate : {&displayName, &userName, &email, &phone}) {
        if (*candidate && !(*candidate)->trimmed().isEmpty())
            return (*candidate)->trimmed();
    }
    return userId.trimmed();
}

WorkorderUserInfo WorkorderUserInfo::fromJson(const Json& map)
{
    WorkorderUserInfo u;
    // The second key counts only when the first is absent or null: {"userId": "", "id": "7"}
    // leaves userId empty.
    u.userId = textValue(memberOr(map, "userId", "id"));
    u.userName = stringValue(memberOr(map, "userName", "name"));
    u.displayName = stringValue(member(map, "displayName"));
    u.email = stringValue(member(map, "email"));
    u.phone = stringValue(memberOr(map, "phone", "mobile"));
    return u;
}

WorkorderEntityRef WorkorderEntityRef::fromJson(const Json& map)
{
    WorkorderEntityRef r;
    r.refRole = textValue(member(map, "refRole"));
    r.entityType = textValue(member(map, "entityType"));
    r.entityId = textValue(member(map, "entityId"));
    return r;
}

WorkorderAttachmentInfo WorkorderAttachmentInfo::fromJson(const Json& map)
{
    WorkorderAttachmentInfo a;
    a.attachmentId = textValue(member(map, "attachmentId"));
    a.fileName = textValue(member(map, "fileName"));
    return a;
}

WorkorderAttachmentDownloadUrl WorkorderAttachmentDownloadUrl::fromJson(const Json& map)
{
    WorkorderAttachmentDownloadUrl d;
    d.downloadUrl = textValue(member(map, "downloadUrl"));
    d.fileName = stringValue(member(map, "fileName"));
    return d;
}

}  // namespace cloud
