/*
 * Builds the JSON bodies for creating, editing and commenting on work orders and for changing
 * their status and references. Nested requests are written by their own toJson. orNull keeps an
 * unset member as null, while putIfSet leaves it out, which is how a create differs from an
 * update. argumentsPieces writes the create body a second time as text, so a member added to
 * WorkorderCreateRequest::toJson has to be added there too, in the same place.
 */
#include "cloud/model/workorder_requests.h"

namespace cloud {

using client::Json;
using client::str;

namespace {

Json orNull(const std::optional<QString>& text) { return text ? Json(str(*text)) : Json(); }

// A set but empty text is still written, so an update can send "title": "" and leave an untouched
// title out.
void putIfSet(Json& out, const char* key, const std::optional<QString>& text)
{
    if (text)
        out[key] = str(*text);
}

}  // namespace

Json WorkorderAttachmentRequest::toJson() const
{
    Json out = Json::object();
    out["fileName"] = str(fileName);
    // Copies the whole Base64 text into the JSON tree; argumentsPieces avoids this for a create.
    out["contentBase64"] = contentBase64.toStdString();
    return out;
}

Json WorkorderEntityRefRequest::toJson() const
{
    Json out = Json::object();
    out["refRole"] = str(refRole);
    out["entityType"] = str(entityType);
    out["entityId"] = str(entityId);
    return out;
}

Json WorkorderCreateRequest::toJson() const
{
    Json out = Json::object();
    out["workorderType"] = orNull(workorderType);
    out["title"] = orNull(title);
    out["description"] = orNull(description);
    if (attachment)
        out["attachment"] = attachment->toJson();
    if (!refs.isEmpty()) {
        Json list = Json::array();
        for (const auto& ref : refs)
            list.push_back(ref.toJson());
        out["refs"] = std::move(list);
    }
    return out;
}

QList<QByteArray> WorkorderCreateRequest::argumentsPieces() const
{
    if (!attachment) {
        Json arguments = Json::object();
        arguments["data"] = toJson();
        return {client::json::dump(arguments)};
    }
    Json head = Json::object();
    head["workorderType"] = orNull(workorderType);
    head["title"] = orNull(title);
    head["description"] = orNull(description);
    // The head has its three members even when they are null, so the comma put before "attachment"
    // below follows a member.
    QByteArray before = client::json::dump(head);
    before.chop(1);  // the closing brace: the attachment and refs follow
    before.prepend("{\"data\":");
    before.append(",\"attachment\":{\"fileName\":");
    // Dumping the name as a JSON value adds its quotes and escapes, so a quote in a file name
    // cannot end the string early.
    before.append(client::json::dump(Json(str(attachment->fileName))));
    // Base64 needs no escaping inside a JSON string.
    before.append(",\"contentBase64\":\"");
    // Closes the Base64 string and the attachment object; the "}}" at the end closes "data" and
    // the outer object. With no refs the last piece is "}}} after the Base64.
    QByteArray after = QByteArrayLiteral("\"}");
    if (!refs.isEmpty()) {
        Json list = Json::array();
        for (const auto& ref : refs)
            list.push_back(ref.toJson());
        after.append(",\"refs\":").append(client::json::dump(list));
    }
    after.append("}}");
    return {before, attachment->contentBase64, after};
}

Json WorkorderUpdateRequest::toJson() const
{
    Json out = Json::object();
    putIfSet(out, "workorderType", workorderType);
    putIfSet(out, "title", title);
    putIfSet(out, "description", description);
    return out;
}

Json WorkorderRefActionRequest::toJson() const
{
    Json out = Json::object();
    out["op"] = str(op);
    out["refRole"] = str(refRole);
    out["entityType"] = str(entityType);
    out["entityId"] = str(entityId);
    return out;
}

Json WorkorderStatusActionRequest::toJson() const
{
    Json out = Json::object();
    out["targetStatus"] = str(targetStatus);
    return out;
}

Json WorkorderCommentRequest::toJson() const
{
    Json out = Json::object();
    putIfSet(out, "comment", comment);
    if (attachment)
        out["attachment"] = attachment->toJson();
    return out;
}

}  // namespace cloud
