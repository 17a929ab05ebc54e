/*
 * Reads one history entry from a record that either is the event or wraps it. fromJson first
 * settles three places to look, the record, the event and the detail object, then takes each field
 * from one of them or from the first that has it, through firstOf. The places are references into
 * the caller's JSON or to static values, so nothing is copied until a field is read.
 */
#include "cloud/model/workorder_event.h"

#include "cloud/model/workorder_values.h"
#include "cloud/model/ziv_values.h"

#include <initializer_list>

namespace cloud {

using client::Json;
using workorder::stringValue;
using workorder::textValue;
using ziv::member;

namespace {

// The member from the first place where it is present and not null.
const Json& firstOf(std::initializer_list<const Json*> places, std::string_view key)
{
    for (const Json* place : places) {
        const Json& value = member(*place, key);
        if (!value.is_null())
            return value;
    }
    static const Json kNull;
    return kNull;
}

// A user given as anything but an object, such as a bare id, reads as none.
std::optional<WorkorderUserInfo> userOf(const Json& value)
{
    return value.is_object() ? std::optional<WorkorderUserInfo>(WorkorderUserInfo::fromJson(value)) : std::nullopt;
}

}  // namespace

// An attachment object with neither id nor name still sets `attachment`, so testing the optional
// alone is not enough.
bool WorkorderEvent::hasAttachment() const
{
    return attachment && (!attachment->attachmentId.isEmpty() || !attachment->fileName.isEmpty());
}

WorkorderEvent WorkorderEvent::fromJson(const Json& record)
{
    const Json& nested = member(record, "event");
    // Without an "event" object both references name the same record, and looking in both places
    // is harmless.
    const Json& event = nested.is_object() ? nested : record;
    const Json& detailValue = firstOf({&record, &event}, "detailJson");
    static const Json kEmpty = Json::object();
    // Only a JSON object counts as detail; a text that holds JSON is not parsed, and its members
    // read as missing.
    const Json& detail = detailValue.is_object() ? detailValue : kEmpty;

    WorkorderEvent e;
    e.id = textValue(member(event, "id"));
    e.eventType = textValue(member(event, "eventType"));
    e.toStatus = stringValue(member(event, "toStatus"));
    e.entityType = stringValue(member(event, "entityType"));
    e.entityId = stringValue(member(event, "entityId"));
    // The event wins over the detail unless its member is null: a null comment beside a detail
    // comment "hi" gives "hi", but an empty one hides it and reads as none.
    e.comment = stringValue(firstOf({&event, &detail}, "comment"));
    e.updateTitle = stringValue(firstOf({&event, &detail}, "updateTitle"));
    e.updateDescription = stringValue(firstOf({&event, &detail}, "updateDescription"));
    e.updateWorkorderType = stringValue(firstOf({&event, &detail}, "updateWorkorderType"));
    if (const Json& attachment = member(detail, "attachment"); attachment.is_object())
        e.attachment = WorkorderAttachmentInfo::fromJson(attachment);
    e.actorUserId = stringValue(member(event, "actorUserId"));
    e.actor = userOf(firstOf({&record, &event}, "actor"));
    e.targetUser = userOf(firstOf({&record, &event, &detail}, "targetUser"));
    e.createTime = workorder::dateTimeValue(member(event, "createTime"));
    return e;
}

}  // namespace cloud
