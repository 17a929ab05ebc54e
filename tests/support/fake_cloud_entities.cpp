/*
 * Answers requests about assets, devices, relations, alarms and firmware packages from the lists
 * FakeCloud holds in memory. _entities picks the route and either replies itself or hands over to
 * a helper; a request that fits no route yields no value. Saves go through putAsset, putDevice and
 * putRelation, while deletes and acknowledgements change the lists in place. Deleting an asset or
 * device also removes the relations that name it, so relation lookups depend on what happened to
 * the entities before.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <algorithm>
#include <tuple>

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

// The id in "<prefix><id>" (decoded), none for another path or an empty id.
std::optional<QString> tail(const QString& path, const char* prefix, const char* suffix = "")
{
    // The length test also rejects a prefix and suffix that share characters. "/api/alarm/7/ack"
    // has 16 characters, 11 of prefix and 4 of suffix, leaving "7"; "/api/alarm/ack" has 14, fewer
    // than 15, and gives none.
    const QLatin1String head(prefix);
    const QLatin1String end(suffix);
    if (!path.startsWith(head) || !path.endsWith(end) || path.size() <= head.size() + end.size())
        return std::nullopt;
    return path.mid(head.size(), path.size() - head.size() - end.size());
}

// Matches nothing when either the id or the type is absent. The id must be equal exactly, the type
// in any case.
bool sameEnd(const Json& id, const std::optional<QString>& uuid, const std::optional<QString>& type)
{
    return id.is_object() && uuid && type && id.value("id", "") == client::str(*uuid)
        && QString::fromStdString(id.value("entityType", "")).compare(*type, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<FakeResponse> FakeCloud::_entities(const RecordedRequest& request)
{
    const QString& path = request.path;
    const QByteArray& method = request.method;
    if (path == QLatin1String("/api/entitiesQuery/find") && method == "POST")
        return _entityQuery(request);
    if (path == QLatin1String("/api/alarmsQuery/find") && method == "POST")
        return _alarmQuery(request);
    if (path == QLatin1String("/api/asset") && method == "POST")
        return _saveRecord(_assets, "ASSET", request);
    if (path == QLatin1String("/api/device") && method == "POST")
        return _saveRecord(_devices, "DEVICE", request);
    if ((path == QLatin1String("/api/relations") && method == "GET")
        || (path == QLatin1String("/api/relation") && (method == "POST" || method == "DELETE")))
        return _relationsReply(request);
    if (const auto id = tail(path, "/api/alarm/", "/ack"); id && method == "POST")
        return _ackAlarm(*id);
    if (const auto rest = tail(path, "/api/otaPackages/"); rest && method == "GET") {
        // Splits at the last slash, so "p1/FIRMWARE" gives profile "p1" and type "FIRMWARE".
        // Without a slash, or with nothing before it, the request falls through.
        const qsizetype slash = rest->lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            return _otaPackagePage(rest->left(slash), rest->mid(slash + 1), request);
    }
    // The info forms carry what the plain read does, the owner department ("ownerOrg") included.
    for (auto [prefix, store] :
         {std::pair{"/api/asset/info/", &_assets}, std::pair{"/api/device/info/", &_devices}}) {
        // This loop must run before the plain one, whose prefix also fits these paths:
        // "/api/asset/info/7" would be looked up there as the id "info/7" and answered as not
        // found.
        if (const auto id = tail(path, prefix); id && method == "GET") {
            const Json* record = findById(*store, *id);
            return record ? FakeResponse::json(*record) : notFound();
        }
    }
    for (auto [prefix, store, type] : {std::tuple{"/api/asset/", &_assets, QStringLiteral("ASSET")},
                                       std::tuple{"/api/device/", &_devices, QStringLiteral("DEVICE")}}) {
        const auto id = tail(path, prefix);
        if (!id)
            continue;
        // The lookup comes before the method check, so an unknown id is not found whatever the
        // method, while a known id with a method other than GET or DELETE reaches the end without
        // a reply.
        Json* record = findById(*store, *id);
        if (!record)
            return notFound();
        if (method == "GET")
            return FakeResponse::json(*record);
        if (method == "DELETE") {
            // Removing shifts the list's elements, so record must not be used from here on.
            store->removeIf([&](const Json& r) { return idOf(r) == *id; });
            // The platform drops an entity's relations, both ways, with it.
            const std::optional<QString> end = type;
            _relations.removeIf(
                [&](const Json& r) { return sameEnd(r.value("from", Json()), id, end) || sameEnd(r.value("to", Json()), id, end); });
            return emptyOk();
        }
    }
    return std::nullopt;
}

// Creates or updates, depending on whether the body carries an id. The store has to be the list
// that belongs to entityType, because the id is checked in the one and the put function is chosen
// by the other.
FakeResponse FakeCloud::_saveRecord(QList<Json>& store, const char* entityType, const RecordedRequest& request)
{
    const auto body = client::json::tryParse(request.body);
    if (!body || !body->is_object())
        return errorReply(400, 31, QStringLiteral("Invalid request body"));
    const bool isAsset = QLatin1String(entityType) == QLatin1String("ASSET");
    // The order matters: indexing a const Json needs the key to exist, and get needs a string.
    if (!body->contains("name") || !(*body)["name"].is_string() || (*body)["name"].get<std::string>().empty())
        return errorReply(400, 31, isAsset ? QStringLiteral("Asset name should be specified!")
                                           : QStringLiteral("Device name should be specified!"));
    // Without an id the record is new; an id that is given must already be stored, so a client
    // cannot create a record under an id of its choice.
    const QString id = idOf(*body);
    if (!id.isEmpty() && !findById(store, id))
        return notFound();
    Json saved = isAsset ? putAsset(*body) : putDevice(*body);
    return FakeResponse::json(saved);
}

// POST reads a relation from the body, while GET and DELETE share one filter built from the query
// parameters.
FakeResponse FakeCloud::_relationsReply(const RecordedRequest& request)
{
    if (request.method == "POST") {
        const auto body = client::json::tryParse(request.body);
        if (!body || !body->is_object() || !body->contains("from") || !body->contains("to") || !body->contains("type"))
            return errorReply(400, 31, QStringLiteral("Invalid request body"));
        putRelation(*body);
        return emptyOk();
    }
    const auto fromId = queryValue(request, QStringLiteral("fromId"));
    const auto fromType = queryValue(request, QStringLiteral("fromType"));
    const auto toId = queryValue(request, QStringLiteral("toId"));
    const auto toType = queryValue(request, QStringLiteral("toType"));
    const auto type = queryValue(request, QStringLiteral("relationType"));
    const auto group = queryValue(request, QStringLiteral("relationTypeGroup")).value_or(QStringLiteral("COMMON"));
    // An absent parameter does not narrow the match, except the group, which falls back to COMMON.
    // An end id given without its type matches nothing, because sameEnd needs both. Indexing
    // "from" and "to" relies on stored relations having them, which the POST check ensures for
    // those that arrive there.
    const auto wanted = [&](const Json& r) {
        return (!fromId || sameEnd(r["from"], fromId, fromType)) && (!toId || sameEnd(r["to"], toId, toType))
            && (!type || r.value("type", "") == client::str(*type))
            && QString::fromStdString(r.value("typeGroup", "")).compare(group, Qt::CaseInsensitive) == 0;
    };
    if (request.method == "DELETE") {
        // Deleting needs both ends and the type; the listing below is content with one end and the
        // type.
        if (!fromId || !toId || !type)
            return errorReply(400, 31, QStringLiteral("Required request parameter is missing"));
        // Removes every match and returns how many there were, so zero means no such relation. A
        // listing without matches is an empty array instead.
        if (_relations.removeIf(wanted) == 0)
            return notFound();
        return emptyOk();
    }
    if ((!fromId && !toId) || !type)
        return errorReply(400, 31, QStringLiteral("Required request parameter is missing"));
    Json out = Json::array();
    for (const Json& relation : std::as_const(_relations)) {
        if (wanted(relation))
            out.push_back(relation);
    }
    return FakeResponse::json(out);
}

FakeResponse FakeCloud::_ackAlarm(const QString& id)
{
    Json* alarm = findById(_alarms, id);
    if (!alarm)
        return notFound();
    // Only the acknowledged half changes: CLEARED_UNACK becomes CLEARED_ACK, and ACTIVE_UNACK, or
    // an alarm without a status, becomes ACTIVE_ACK. Repeating the call keeps the status but
    // renews ackTs.
    const std::string status = alarm->value("status", "ACTIVE_UNACK");
    (*alarm)["status"] = status.rfind("CLEARED", 0) == 0 ? "CLEARED_ACK" : "ACTIVE_ACK";
    (*alarm)["acknowledged"] = true;
    (*alarm)["ackTs"] = _clock.nowMs();
    return FakeResponse::json(*alarm);
}

FakeResponse FakeCloud::_otaPackagePage(const QString& profileId, const QString& type,
                                     const RecordedRequest& request) const
{
    // A missing or non-numeric pageSize converts to 0 and is refused below; page counts from 0 and
    // defaults to it.
    const int pageSize = queryValue(request, QStringLiteral("pageSize")).value_or(QString()).toInt();
    const int page = queryValue(request, QStringLiteral("page")).value_or(QStringLiteral("0")).toInt();
    if (pageSize <= 0 || page < 0)
        return errorReply(400, 31, QStringLiteral("Page size must be greater than zero"));
    QList<Json> rows;
    for (const Json& package : _otaPackages) {
        if (package.contains("deviceProfileId") && package["deviceProfileId"].value("id", "") == client::str(profileId)
            && QString::fromStdString(package.value("type", "")).compare(type, Qt::CaseInsensitive) == 0)
            rows.append(package);
    }
    // Sorting covers all matching rows before the page is cut. Without sortProperty they keep
    // their stored order.
    if (const auto property = queryValue(request, QStringLiteral("sortProperty"))) {
        const bool descending = queryValue(request, QStringLiteral("sortOrder")) == QStringLiteral("DESC");
        const std::string key = client::str(*property);
        std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
            // A row without the key compares as null, which sorts before numbers and strings, so
            // it comes first ascending and last descending.
            const Json& x = a.contains(key) ? a[key] : Json();
            const Json& y = b.contains(key) ? b[key] : Json();
            // Descending swaps the operands rather than negating the result, since equal rows must
            // compare false both ways; they then keep their stored order.
            return descending ? y < x : x < y;
        });
    }
    // The qualifier is needed because the local number page hides the function of that name.
    return FakeResponse::json(fake_cloud::page(rows, pageSize, page));
}

}  // namespace support
