/*
 * Serves the work order calls of the fake cloud from seeded records and users. The handlers share
 * one list of records, one of users and one map of attachment files, so a change made by one call
 * shows in the next. A record is either a bare work order or an object that wraps one beside its
 * events, refs and people, and orderOf hides the difference. Calls that change an existing record
 * find it by id first, then weigh the standing of the cloud's current user, and only then write.
 * Attachment bytes come from a second HTTP server.
 */
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"

#include <QMap>

#include <algorithm>
#include <memory>

namespace support::fake_cloud {

using client::Json;

namespace {

// The work order itself of a stored record: its "workorder" object, else the record.
Json& orderOf(Json& record)
{
    // The result refers into the record, so writing through it changes the stored work order,
    // wrapped or bare.
    return record.is_object() && record.contains("workorder") && record["workorder"].is_object() ? record["workorder"]
                                                                                                 : record;
}

const Json& orderOf(const Json& record)
{
    return record.is_object() && record.contains("workorder") && record["workorder"].is_object() ? record["workorder"]
                                                                                                 : record;
}

// The platform's filter forms: {"$type": "and"|"or", "$body": [...]} and
// {"$type": "eq"|"contains", "name", "value"}.
bool matchesFilter(const Json& order, const Json& filter)
{
    const QString type = text(filter, "$type");
    if (type == QLatin1String("and") || type == QLatin1String("or")) {
        const Json body = filter.value("$body", Json::array());
        for (const Json& part : body) {
            // One comparison stops both forms early: "and" ends with false at the first part that
            // fails, "or" ends with true at the first that matches.
            if (matchesFilter(order, part) != (type == QLatin1String("and")))
                return type == QLatin1String("or");
        }
        // Reached when no part decided the result, so an empty "and" matches everything and an
        // empty "or" nothing.
        return type == QLatin1String("and");
    }
    // The UTF-8 name is a temporary that lives until the end of this statement; its pointer must
    // not be kept for later.
    const QString value = text(order, text(filter, "name").toUtf8().constData());
    if (type == QLatin1String("eq"))
        return value == text(filter, "value");
    if (type == QLatin1String("contains"))
        return value.contains(text(filter, "value"), Qt::CaseInsensitive);
    // An unknown filter type matches no work order, so alone it gives an empty page and no
    // refusal.
    return false;
}

// What the platform lets the logged-in user do with one work order: its own rules,
// kept here apart from the app's.
struct Caller {
    // Trimmed. When it is empty, the caller counts as nobody's creator, assignee or collaborator.
    QString id;
    bool admin = false;
    // Also set by each of the admin roles, so an admin is a manager in every check below.
    bool manager = false;
};

Caller callerOf(const Json& user)
{
    Caller caller;
    caller.id = text(user, "userId").trimmed();
    const Json roles = user.value("roles", Json::array());
    for (const Json& role : roles) {
        if (!role.is_string())
            continue;
        // Role names are compared without outer spaces and in lower case, so " Ziv-Admin " counts
        // as "ziv-admin".
        const QString name = QString::fromStdString(role.get<std::string>()).trimmed().toLower();
        const bool admin = name == QLatin1String("ziv-admin") || name == QLatin1String("qev-platform-admin") ||
                           name == QLatin1String("qev-vendor-maintainer");
        // The flags only ever turn on, so the order of the roles does not matter and one strong
        // role is enough.
        caller.admin = caller.admin || admin;
        caller.manager = caller.manager || admin || name == QLatin1String("qev-region-admin") ||
                         name == QLatin1String("qev-dealer-admin") || name == QLatin1String("qev-customer-admin") ||
                         name == QLatin1String("qev-region-maintainer");
    }
    return caller;
}

bool lists(const Json& record, const char* key, const QString& id)
{
    // Without the test for an empty id, a caller without an id would match a listed person without
    // one.
    if (id.isEmpty() || !record.is_object() || !record.contains(key) || !record[key].is_array())
        return false;
    for (const Json& person : record[key]) {
        if (text(person, "userId").trimmed() == id)
            return true;
    }
    return false;
}

// What one caller is to one record. Handlers work it out anew for each call, so a changed user or
// people list counts from the next call on.
struct Standing {
    bool admin, manager, creator, collaborator, assignee;
};

Standing standingOf(const Caller& caller, const Json& record)
{
    const Json& creator = record.is_object() ? record.value("creator", Json()) : Json();
    // A "creator" object in the record decides over "createdBy", which is read only when there is
    // no such object.
    const QString creatorId =
        (creator.is_object() ? text(creator, "userId") : text(orderOf(record), "createdBy")).trimmed();
    // The values follow the order in which Standing declares its members. They are all bools, so a
    // swapped pair would still compile and grant the wrong rights.
    return {caller.admin, caller.manager, !caller.id.isEmpty() && caller.id == creatorId,
            lists(record, "collaborators", caller.id), lists(record, "assignees", caller.id)};
}

// Managers and assignees are left out on purpose of this rule: alone, neither role may change a
// work order's texts.
bool mayEdit(const Standing& s)
{
    return s.admin || s.creator || s.collaborator;
}

bool mayAct(const Standing& s)
{
    return mayEdit(s) || s.assignee || s.manager;
}

// Looks only at the target, not at the present status. Someone who is just an assignee may move a
// work order to PROCESSING but not to CLOSED. Any status not named here is denied to everyone,
// admins included.
bool mayMoveTo(const Standing& s, const QString& status)
{
    if (status == QLatin1String("OPEN") || status == QLatin1String("CLOSED"))
        return s.admin || s.creator || s.collaborator;
    if (status == QLatin1String("PROCESSING") || status == QLatin1String("WAIT_ACCEPTANCE"))
        return s.admin || s.assignee || s.manager;
    return false;
}

FakeResponse refused()
{
    return FakeCloud::zivRefusal(403, QStringLiteral("Permission denied"));
}

FakeResponse notFound()
{
    return FakeCloud::zivRefusal(404, QStringLiteral("Workorder not found"));
}

bool userMatches(const Json& user, const QString& keyword)
{
    if (keyword.isEmpty())
        return true;
    for (const char* key : {"userName", "displayName", "email", "phone"}) {
        if (text(user, key).contains(keyword, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The department's record of the user `id`, none when it holds no such user.
std::optional<Json> personOf(const QList<Json>& people, const QString& id)
{
    for (const Json& person : people) {
        if (!id.isEmpty() && text(person, "userId").trimmed() == id)
            return person;
    }
    return std::nullopt;
}

// A record as the platform answers it: the creator's user record beside the work
// order, found by its createdBy, unless the record brings its own.
Json withCreator(const Json& record, const QList<Json>& people)
{
    if (record.contains("creator"))
        return record;
    // Works on a copy. A creator written into the stored record would from then on outrank
    // "createdBy" in standingOf.
    Json answered = record;
    if (const std::optional<Json> creator = personOf(people, text(orderOf(record), "createdBy").trimmed()))
        answered["creator"] = *creator;
    return answered;
}

// An assignee or collaborator added or removed is listed, or no longer, among the
// record's people of that role, as the department knows the user.
void updatePeople(Json& record, const Json& action, const QList<Json>& people)
{
    const QString role = text(action, "refRole");
    if (text(action, "entityType") != QLatin1String("USER") ||
        (role != QLatin1String("ASSIGNEE") && role != QLatin1String("COLLABORATOR")))
        return;
    const char* key = role == QLatin1String("ASSIGNEE") ? "assignees" : "collaborators";
    const QString id = text(action, "entityId").trimmed();
    Json kept = Json::array();
    for (const Json& person : record.value(key, Json::array())) {
        // The person is dropped first even when being added, so adding someone twice leaves one
        // entry, now at the end.
        if (text(person, "userId").trimmed() != id)
            kept.push_back(person);
    }
    // Every op other than REMOVE adds. A user the department does not hold is listed with the id
    // alone.
    if (text(action, "op") != QLatin1String("REMOVE")) {
        Json added = Json::object();
        added["userId"] = client::str(id);
        kept.push_back(personOf(people, id).value_or(added));
    }
    record[key] = kept;
}

// A stored attachment: its bytes and the name the platform gives it (the event's own
// name for it unless the seed set "serverFileName").
struct StoredFile {
    QByteArray bytes;
    // Kept as JSON so that it can be null when neither the seed nor the event names the file.
    Json name;
};

// The attachments of the seeded events ("attachmentText", "serverFileName"), taken out
// of the records as the platform keeps files apart from events, by event id.
QMap<QString, StoredFile> takeAttachments(QList<Json>& orders)
{
    QMap<QString, StoredFile> files;
    for (Json& record : orders) {
        if (!record.is_object() || !record.contains("events") || !record["events"].is_array())
            continue;
        for (Json& event : record["events"]) {
            if (!event.is_object() || !event.contains("attachmentText"))
                continue;
            StoredFile file;
            file.bytes = QByteArray::fromStdString(event["attachmentText"].get<std::string>());
            const Json detail = event.value("detailJson", Json::object());
            // The name is "serverFileName" if the event has it, else the "fileName" of the
            // attachment in its detail, else null.
            file.name = event.value("serverFileName", detail.value("attachment", Json::object()).value("fileName", Json()));
            files.insert(text(event, "id"), std::move(file));
            // Taken out of the stored event, so later answers that include events carry neither
            // the file's content nor the seed-only name.
            event.erase("attachmentText");
            event.erase("serverFileName");
        }
    }
    return files;
}

// The pointer leads into the record's own event array and holds only until that array changes;
// adding a comment may move its elements.
Json* eventOf(Json& record, const QString& eventId)
{
    if (!record.is_object() || !record.contains("events") || !record["events"].is_array())
        return nullptr;
    for (Json& event : record["events"]) {
        if (text(event, "id") == eventId)
            return &event;
    }
    return nullptr;
}

QByteArray contentTypeOf(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".pdf")))
        return "application/pdf";
    if (lower.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}

}  // namespace

void serveWorkorders(FakeCloud& cloud, const Json& seeded, const Json& users)
{
    auto orders = std::make_shared<QList<Json>>();
    for (const Json& order : seeded)
        orders->append(order);
    auto people = std::make_shared<QList<Json>>();
    for (const Json& user : users)
        people->append(user);
    // Runs on the shared copies after they are filled and before any handler is registered, so no
    // call can see the seed-only fields.
    auto files = std::make_shared<QMap<QString, StoredFile>>(takeAttachments(*orders));
    // Held by the cloud, so the server stays up after this function returns and the addresses
    // handed out keep working.
    cloud.attachmentFiles = std::make_shared<FakeHttpServer>();
    cloud.attachmentFiles->route("GET", QStringLiteral("/files/*"), [files](const RecordedRequest& request) {
        const QString eventId = request.path.mid(QStringLiteral("/files/").size());
        // The signature must equal the one getAttachmentDownloadUrl puts into its address, so the
        // two places have to change together. A wrong signature and an unknown file get the same
        // 404.
        if (!files->contains(eventId) || request.query.queryItemValue(QStringLiteral("sig")) != QLatin1String("s3cret"))
            return FakeResponse::text("no such file", 404);
        return FakeResponse::text(files->value(eventId).bytes, 200, "application/octet-stream");
    });
    // The platform's answer names its own file; the address carries a signature.
    const QUrl filesBase = cloud.attachmentFiles->baseUrl();
    cloud.serveZiv(QStringLiteral("QevWorkorder__getAttachmentDownloadUrl"), [orders, files, filesBase](const Json& arguments) {
        const QString eventId = text(arguments, "eventId");
        for (Json& record : *orders) {
            if (text(orderOf(record), "id") != text(arguments, "id"))
                continue;
            const Json* event = eventOf(record, eventId);
            // The event must belong to the work order asked for; an event id from another record
            // is not found, even if a file is stored for it.
            if (!event || !files->contains(eventId))
                return FakeCloud::zivRefusal(404, QStringLiteral("Attachment not found"));
            const Json name = files->value(eventId).name;
            Json data = Json::object();
            data["downloadUrl"] = client::str(filesBase.toString() + QStringLiteral("/files/") + eventId
                                              + QStringLiteral("?sig=s3cret"));
            data["fileName"] = name;
            // Guessed from the name's ending, with the general binary type for a null name. The
            // file server itself sends that general type for every file.
            data["contentType"] = contentTypeOf(name.is_string() ? client::qs(name.get<std::string>()) : QString()).toStdString();
            return FakeCloud::zivOk(data);
        }
        return notFound();
    });
    // A comment of whoever may act: listed as the newest event, its attachment kept.
    cloud.serveZiv(QStringLiteral("QevWorkorder__addComment"), [orders, files, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        const Json data = arguments.value("data", Json::object());
        for (Json& record : *orders) {
            if (text(orderOf(record), "id") != id)
                continue;
            // The handler holds the cloud by reference and reads its user at call time, so a test
            // can switch users between calls. The cloud must outlive its handlers.
            if (!mayAct(standingOf(callerOf(cloud.user), record)))
                return refused();
            if (!record.contains("events") || !record["events"].is_array())
                record["events"] = Json::array();
            // Counted before the new event is added: a record with two events gets "ev-c3".
            const QString eventId = QStringLiteral("ev-c%1").arg(record["events"].size() + 1);
            Json event = Json::object();
            event["id"] = client::str(eventId);
            event["eventType"] = "COMMENT";
            event["actorUserId"] = client::str(callerOf(cloud.user).id);
            event["actor"] = cloud.user;
            // A constant, not the clock: comments added here all carry the same time, and only
            // their place in the list tells their order.
            event["createTime"] = 1767205100000LL;
            Json detail = Json::object();
            if (data.contains("comment"))
                detail["comment"] = data["comment"];
            if (data.contains("attachment") && data["attachment"].is_object()) {
                const Json& attachment = data["attachment"];
                Json info = Json::object();
                info["attachmentId"] = client::str(QStringLiteral("att-") + eventId);
                info["fileName"] = attachment.value("fileName", Json());
                detail["attachment"] = info;
                StoredFile file;
                // The event keeps just the attachment's id and name; the bytes go into the shared
                // map under the event id, where the download call looks. A missing "contentBase64"
                // stores an empty file.
                file.bytes = QByteArray::fromBase64(
                    QByteArray::fromStdString(attachment.value("contentBase64", std::string())));
                file.name = info["fileName"];
                files->insert(eventId, std::move(file));
            }
            event["detailJson"] = detail;
            record["events"].push_back(event);
            return FakeCloud::zivOk(orderOf(record));
        }
        return notFound();
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__findPageWithUsers"), [orders, people](const Json& arguments) {
        const Json query = arguments.value("query", Json::object());
        const Json filter = query.value("filter", Json());
        QList<Json> found;
        for (const Json& record : *orders) {
            // The filter sees only the work order, while the answer carries the whole record with
            // its creator. A missing or null filter lets every record through.
            if (filter.is_null() || matchesFilter(orderOf(record), filter))
                found.append(withCreator(record, *people));
        }
        Json page = Json::object();
        page["items"] = slice(found, number(query, "offset", 0), number(query, "limit", 20));
        // Counts all matches, not those on the page: with 45 matches, an offset of 40 and a limit
        // of 20, the total is still 45.
        page["total"] = found.size();
        return FakeCloud::zivOk(page);
    });
    // The detail names the alarms it relates to as the platform holds them, unless
    // the record brings its own.
    cloud.serveZiv(QStringLiteral("QevWorkorder__getDetail"), [orders, people, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        for (const Json& record : *orders) {
            if (text(orderOf(record), "id") != id)
                continue;
            Json answered = withCreator(record, *people);
            if (record.contains("relatedAlarms"))
                return FakeCloud::zivOk(answered);
            Json alarms = Json::array();
            for (const Json& ref : record.value("refs", Json::array())) {
                if (text(ref, "entityType") != QLatin1String("ALARM"))
                    continue;
                // A ref to an alarm the cloud does not hold is passed over without an error.
                if (const std::optional<Json> alarm = cloud.alarm(text(ref, "entityId")))
                    alarms.push_back(*alarm);
            }
            answered["relatedAlarms"] = alarms;
            return FakeCloud::zivOk(answered);
        }
        return notFound();
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__setStatus"), [orders, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        const QString target = text(arguments.value("data", Json::object()), "targetStatus");
        for (Json& record : *orders) {
            Json& order = orderOf(record);
            if (text(order, "id") != id)
                continue;
            // Checked before anything is written, so a refused call leaves the work order
            // unchanged. An unknown target status is refused here as well.
            if (!mayMoveTo(standingOf(callerOf(cloud.user), record), target))
                return refused();
            order["status"] = client::str(target);
            if (target == QLatin1String("CLOSED"))
                order["closedTime"] = 1767200000000LL;
            return FakeCloud::zivOk(order);
        }
        return notFound();
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__deleteWorkorder"), [orders, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        for (qsizetype i = 0; i < orders->size(); ++i) {
            if (text(orderOf((*orders)[i]), "id") != id)
                continue;
            // Stands after the search by id, so a caller who is no admin gets a 403 for an
            // existing work order and a 404 for an unknown one.
            if (!callerOf(cloud.user).admin)
                return refused();
            // Shifts the later positions, which does no harm as the loop is left right after.
            orders->removeAt(i);
            return FakeCloud::zivOk(Json());
        }
        return notFound();
    });
    // Assignees for managers, collaborators for administrators and the creator,
    // related entities for whoever may act.
    cloud.serveZiv(QStringLiteral("QevWorkorder__applyRefAction"), [orders, people, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        const Json data = arguments.value("data", Json::object());
        for (Json& record : *orders) {
            if (text(orderOf(record), "id") != id)
                continue;
            const Standing s = standingOf(callerOf(cloud.user), record);
            const QString role = text(data, "refRole");
            // Admins pass the assignee rule too, since callerOf makes each of them a manager.
            // Being the creator is not enough for it.
            const bool allowed = role == QLatin1String("ASSIGNEE")       ? s.manager
                                 : role == QLatin1String("COLLABORATOR") ? s.admin || s.creator
                                                                         : mayAct(s);
            if (!allowed)
                return refused();
            if (!record.contains("refs") || !record["refs"].is_array())
                record["refs"] = Json::array();
            Json ref = Json::object();
            for (const char* key : {"refRole", "entityType", "entityId"})
                ref[key] = data.value(key, Json());
            if (text(data, "op") == QLatin1String("REMOVE")) {
                Json kept = Json::array();
                for (const Json& old : record["refs"]) {
                    // A ref goes when both role and entity id agree; the entity type is not
                    // compared. Removing one that is not there still succeeds.
                    if (!(text(old, "refRole") == role && text(old, "entityId") == text(data, "entityId")))
                        kept.push_back(old);
                }
                record["refs"] = kept;
            } else {
                record["refs"].push_back(ref);
            }
            // Keeps the people lists in step with the refs. standingOf reads those lists and not
            // the refs, so without this call a new assignee would gain no rights.
            updatePeople(record, data, *people);
            return FakeCloud::zivOk(orderOf(record));
        }
        return notFound();
    });
    // A new work order: the data's texts and refs kept, the attachment by its name only.
    cloud.serveZiv(QStringLiteral("QevWorkorder__createWorkorder"), [orders, &cloud](const Json& arguments) {
        const Json data = arguments.value("data", Json());
        if (!data.is_object() || text(data, "title").isEmpty())
            return FakeCloud::zivRefusal(400, QStringLiteral("title is required"));
        Json order = Json::object();
        // Both numbers come from the size of the list and are padded with zeros: with three stored
        // work orders the next is "w0000004" with the code "WO-0004".
        order["id"] = client::str(QStringLiteral("w%1").arg(orders->size() + 1, 7, 10, QLatin1Char('0')));
        order["code"] = client::str(QStringLiteral("WO-%1").arg(orders->size() + 1, 4, 10, QLatin1Char('0')));
        for (const char* key : {"workorderType", "title", "description"})
            order[key] = data.value(key, Json());
        order["status"] = "OPEN";
        // Makes the caller the creator in standingOf, which is what later lets them edit and close
        // this work order. Creating one needs no role.
        order["createdBy"] = client::str(callerOf(cloud.user).id);
        order["refs"] = data.value("refs", Json::array());
        if (data.contains("attachment"))
            order["attachmentName"] = data["attachment"].value("fileName", Json());
        // Put at the front, so a page lists the newest first. The record is stored bare, and
        // orderOf returns it as it is.
        orders->prepend(order);
        return FakeCloud::zivOk(order);
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__updateWorkorder"), [orders, &cloud](const Json& arguments) {
        const QString id = text(arguments, "id");
        const Json data = arguments.value("data", Json::object());
        for (Json& record : *orders) {
            Json& order = orderOf(record);
            if (text(order, "id") != id)
                continue;
            if (!mayEdit(standingOf(callerOf(cloud.user), record)))
                return refused();
            for (const char* key : {"workorderType", "title", "description"}) {
                // Only fields present in the data are written: a missing one keeps its old value,
                // and one sent as null replaces it with null.
                if (data.contains(key))
                    order[key] = data[key];
            }
            return FakeCloud::zivOk(order);
        }
        return notFound();
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__findDeptUsers"), [people](const Json& arguments) {
        const QString keyword = text(arguments, "keyword").trimmed();
        QList<Json> found;
        for (const Json& user : *people) {
            if (userMatches(user, keyword))
                found.append(user);
        }
        const qint64 size = number(arguments, "pageSize", 20);
        // Pages count from 1: page 3 with a size of 20 starts at index 40.
        const qint64 first = (number(arguments, "pageNo", 1) - 1) * size;
        Json page = Json::object();
        page["items"] = slice(found, first, size);
        page["total"] = found.size();
        return FakeCloud::zivOk(page);
    });
}

}  // namespace support::fake_cloud
