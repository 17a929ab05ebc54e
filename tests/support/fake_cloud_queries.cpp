/*
 * Answers entity and alarm queries from the records the fake cloud holds. An entity query filters
 * the stores, narrows by name, builds a row with the latest values asked for, sorts, and then cuts
 * out one page. An alarm query uses the same filter only to learn whose alarms count, then tests
 * status, severity and search text on each alarm. Both work on copies and answer 400 when the
 * filter or a usable page size is missing.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <algorithm>

namespace support {

using client::Json;
using namespace fake_cloud;

// Entity and alarm queries over the held assets and devices. The five filters the
// client builds are understood; key filters are not applied.

namespace {

// Ignores case. An empty prefix matches even when the record lacks the key.
bool startsWithText(const Json& record, const char* key, const std::string& prefix)
{
    const QString value = QString::fromStdString(record.value(key, ""));
    return value.startsWith(client::qs(prefix), Qt::CaseInsensitive);
}

// Compares whole JSON values, so case and type must agree; anything but a list holds nothing.
bool inList(const Json& list, const Json& value)
{
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

QString typeOf(const Json& record)
{
    return QString::fromStdString(record["id"].value("entityType", ""));
}

// Gives size and page index, with a missing page read as 0, the first. A size of zero is refused
// here because page() divides by it to count the pages.
std::optional<std::pair<int, int>> pageOf(const Json& link)
{
    if (!link.is_object() || !link.contains("pageSize") || !link["pageSize"].is_number_integer())
        return std::nullopt;
    const int size = link["pageSize"].get<int>();
    const int page = link.value("page", 0);
    if (size <= 0 || page < 0)
        return std::nullopt;
    return std::pair{size, page};
}

// Null for a key type that names no single scope, which lets _latestOf search the scopes in turn.
const char* scopeOf(const std::string& keyType)
{
    if (keyType == "CLIENT_ATTRIBUTE")
        return "CLIENT_SCOPE";
    if (keyType == "SHARED_ATTRIBUTE")
        return "SHARED_SCOPE";
    if (keyType == "SERVER_ATTRIBUTE")
        return "SERVER_SCOPE";
    return nullptr;
}

// Values go out as text with a time, numbers included, so every kind of key has one shape.
Json tsText(qint64 ts, const QString& text)
{
    Json out = Json::object();
    out["ts"] = ts;
    out["value"] = client::str(text);
    return out;
}

// Tests the two halves of a status such as ACTIVE_UNACK separately. Naming both or neither word of
// a pair leaves that half open: ["ACTIVE"] takes ACTIVE_ACK and ACTIVE_UNACK, while ["ACTIVE",
// "UNACK"] refuses CLEARED_UNACK on the first half.
bool statusMatches(const std::string& status, const Json& statusList)
{
    if (!statusList.is_array() || statusList.empty() || inList(statusList, "ANY"))
        return true;
    const bool active = inList(statusList, "ACTIVE");
    const bool cleared = inList(statusList, "CLEARED");
    const bool ack = inList(statusList, "ACK");
    const bool unack = inList(statusList, "UNACK");
    const bool isCleared = status.rfind("CLEARED", 0) == 0;
    // The underscore matters: ACTIVE_UNACK also ends in ACK, but its last four characters are
    // NACK.
    const bool isAck = status.size() > 4 && status.compare(status.size() - 4, 4, "_ACK") == 0;
    if (active != cleared && (active ? isCleared : !isCleared))
        return false;
    if (ack != unack && (ack ? !isAck : isAck))
        return false;
    return true;
}

}  // namespace

// Returns copies of the selected records in the order they are held; an unknown filter type or
// entity type selects none.
QList<Json> FakeCloud::_filterEntities(const Json& filter) const
{
    QList<Json> out;
    if (!filter.is_object())
        return out;
    const std::string type = filter.value("type", "");
    const auto all = [&](const QList<Json>& store, auto keep) {
        for (const Json& record : store) {
            if (keep(record))
                out.append(record);
        }
    };
    if (type == "entityType" || type == "entityName") {
        const QString entityType = QString::fromStdString(filter.value("entityType", ""));
        const std::string name = filter.value("entityNameFilter", "");
        const auto keep = [&](const Json& r) { return type == "entityType" || startsWithText(r, "name", name); };
        if (entityType == QLatin1String("ASSET"))
            all(_assets, keep);
        else if (entityType == QLatin1String("DEVICE"))
            all(_devices, keep);
    } else if (type == "deviceType") {
        all(_devices, [&](const Json& r) { return inList(filter.value("deviceTypes", Json()), r.value("type", Json())); });
    } else if (type == "assetType") {
        const std::string name = filter.value("assetNameFilter", "");
        all(_assets, [&](const Json& r) {
            return inList(filter.value("assetTypes", Json()), r.value("type", Json())) && startsWithText(r, "name", name);
        });
    } else if (type == "relationsQuery") {
        const Json root = filter.value("rootEntity", Json());
        for (const Json& relation : _relations) {
            // Follows only direct relations leading away from the root, matched by id alone. The
            // differing defaults, "" and "-", keep a relation and a root that both lack an id from
            // matching.
            if (relation["from"].value("id", "") != root.value("id", std::string("-")))
                continue;
            const Json& to = relation["to"];
            // A target that isn't held is dropped; two relations to one record give it twice.
            if (auto record = _record(QString::fromStdString(to.value("entityType", "")),
                                      QString::fromStdString(to.value("id", ""))))
                out.append(*record);
        }
    }
    return out;
}

// Builds the "latest" object, grouped by key type and then by key name. Each requested key gets an
// entry: one without a value has time 0 and the text "".
Json FakeCloud::_latestOf(const Json& entityId, const Json& query) const
{
    const QString type = QString::fromStdString(entityId.value("entityType", ""));
    const QString id = QString::fromStdString(entityId.value("id", ""));
    const auto record = _record(type, id);
    Json latest = Json::object();
    const auto field = [&](const std::string& key) {
        // A record's own fields carry no time, hence the 0 even when the field is present.
        return record && record->contains(key) ? tsText(0, valueText((*record)[key])) : tsText(0, QString());
    };
    for (const Json& key : query.value("entityFields", Json::array()))
        latest["ENTITY_FIELD"][key.value("key", "")] = field(key.value("key", ""));
    for (const Json& key : query.value("latestValues", Json::array())) {
        const std::string keyType = key.value("type", "");
        const std::string name = key.value("key", "");
        Json value = tsText(0, QString());
        if (keyType == "ENTITY_FIELD") {
            value = field(name);
        } else if (keyType == "TIME_SERIES") {
            if (const auto point = latestPoint(type, id, client::qs(name)))
                value = tsText(point->first, valueText(point->second));
        } else {
            const char* scope = scopeOf(keyType);
            // With a named scope the others are skipped. Without one the order decides: an
            // attribute held in both server and shared scope is given from the server scope.
            for (const char* s : {"SERVER_SCOPE", "SHARED_SCOPE", "CLIENT_SCOPE"}) {
                if (scope && QLatin1String(scope) != QLatin1String(s))
                    continue;
                if (const auto stored = attribute(type, id, QString::fromLatin1(s), client::qs(name))) {
                    value = tsText(stored->value("lastUpdateTs", qint64(0)), valueText((*stored)["value"]));
                    break;
                }
            }
        }
        latest[keyType][name] = value;
    }
    return latest;
}

FakeResponse FakeCloud::_entityQuery(const RecordedRequest& request) const
{
    const auto query = client::json::tryParse(request.body);
    if (!query || !query->is_object() || !query->contains("entityFilter"))
        return errorReply(400, 31, QStringLiteral("Invalid request body"));
    const Json link = query->value("pageLink", Json());
    const auto page = pageOf(link);
    if (!page)
        return errorReply(400, 31, QStringLiteral("Page size must be greater than zero"));
    QList<Json> entities = _filterEntities((*query)["entityFilter"]);
    if (link.contains("textSearch") && link["textSearch"].is_string()) {
        const QString search = client::qs(link["textSearch"].get<std::string>());
        entities.removeIf([&](const Json& r) {
            return !QString::fromStdString(r.value("name", "")).contains(search, Qt::CaseInsensitive);
        });
    }
    QList<Json> rows;
    for (const Json& record : std::as_const(entities)) {
        Json row = Json::object();
        row["entityId"] = idObject(typeOf(record), idOf(record));
        row["latest"] = _latestOf(row["entityId"], *query);
        row["timeseries"] = Json::object();
        rows.append(std::move(row));
    }
    // Has to follow the building of the rows, because it sorts by the texts in "latest". A sort
    // key the query didn't also ask for reads as "" in every row, and the stable sort then keeps
    // the held order.
    if (link.contains("sortOrder") && link["sortOrder"].is_object()) {
        const Json& sort = link["sortOrder"];
        const std::string keyType = sort["key"].value("type", "");
        const std::string key = sort["key"].value("key", "");
        const bool descending = sort.value("direction", "ASC") == "DESC";
        const auto text = [&](const Json& row) {
            const Json& byType = row["latest"].contains(keyType) ? row["latest"][keyType] : Json::object();
            return byType.contains(key) ? byType[key].value("value", "") : std::string();
        };
        // Plain text order, so "10" comes before "9". Descending swaps the operands instead of
        // negating the result, which keeps the comparison strict and equal rows in their order.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Json& a, const Json& b) { return descending ? text(b) < text(a) : text(a) < text(b); });
    }
    // Cut after filtering and sorting, so the totals count all matches: 25 rows at size 10 report
    // 3 pages, and page 2 holds the last 5.
    return FakeResponse::json(fake_cloud::page(rows, page->first, page->second));
}

FakeResponse FakeCloud::_alarmQuery(const RecordedRequest& request) const
{
    const auto query = client::json::tryParse(request.body);
    if (!query || !query->is_object() || !query->contains("entityFilter"))
        return errorReply(400, 31, QStringLiteral("Invalid request body"));
    const Json link = query->value("pageLink", Json());
    const auto page = pageOf(link);
    if (!page)
        return errorReply(400, 31, QStringLiteral("Page size must be greater than zero"));
    // A set of ids, so an entity reached twice through relations doesn't repeat its alarms.
    QSet<QString> originators;
    for (const Json& record : _filterEntities((*query)["entityFilter"]))
        originators.insert(idOf(record));
    const Json severities = link.value("severityList", Json());
    QList<Json> rows;
    for (const Json& alarm : _alarms) {
        const Json& originator = alarm.value("originator", Json::object());
        if (!originators.contains(QString::fromStdString(originator.value("id", ""))))
            continue;
        if (!statusMatches(alarm.value("status", ""), link.value("statusList", Json())))
            continue;
        if (severities.is_array() && !severities.empty() && !inList(severities, alarm.value("severity", Json())))
            continue;
        // A copy, so the name and latest values added below don't reach the held alarm.
        Json row = alarm;
        // Must come before the text search, which also looks at originatorName.
        if (const auto record = _record(QString::fromStdString(originator.value("entityType", "")),
                                        QString::fromStdString(originator.value("id", ""))))
            row["originatorName"] = record->value("name", Json());
        // The search text is found in the alarm's type or its originator's name, in any case.
        if (link.contains("textSearch") && link["textSearch"].is_string()) {
            const QString search = client::qs(link["textSearch"].get<std::string>());
            const auto holds = [&](const char* key) {
                return row.contains(key) && row[key].is_string()
                       && client::qs(row[key].get<std::string>()).contains(search, Qt::CaseInsensitive);
            };
            if (!holds("type") && !holds("originatorName"))
                continue;
        }
        row["entityId"] = originator;
        row["latest"] = _latestOf(originator, *query);
        rows.append(std::move(row));
    }
    // Newest first, whatever sortOrder the query carries; an alarm without a createdTime sorts as
    // 0.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a.value("createdTime", qint64(0)) > b.value("createdTime", qint64(0));
    });
    return FakeResponse::json(fake_cloud::page(rows, page->first, page->second));
}

}  // namespace support
