/*
 * Fills a fake cloud from one JSON seed, passed directly or read from a file, and returns an error
 * text when the seed does not fit. Entities, attributes and points are stored through the cloud's
 * own methods, while the inbox and the preferences become call handlers that share one changeable
 * copy of their data. The kinds of the listed top-level parts are checked before anything is
 * stored. Rows are checked only as they load, so a bad row leaves the earlier ones in the cloud.
 */
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace support {

using client::Json;
using fake_cloud::number;
using fake_cloud::slice;
using fake_cloud::text;

namespace {

QString inboxId(const Json& entry)
{
    const QString id = text(entry, "inboxId");
    return id.isEmpty() ? text(entry, "id") : id;
}

void serveInbox(FakeCloud& cloud, const Json& seeded)
{
    // The four handlers capture this pointer, which keeps the list alive after the function
    // returns and lets a mark set by one show in the next listing or count.
    auto inbox = std::make_shared<QList<Json>>();
    for (const Json& entry : seeded)
        inbox->append(entry);
    // An entry without a "readFlag" counts as unread.
    auto unread = [](const Json& entry) { return !entry.value("readFlag", false); };
    cloud.serveZiv(QStringLiteral("QevUmsInbox__getMyInbox"), [inbox, unread](const Json& arguments) {
        QList<Json> shown;
        const bool unreadOnly = arguments.value("unreadOnly", false);
        for (const Json& entry : *inbox) {
            if (!unreadOnly || unread(entry))
                shown.append(entry);
        }
        const qint64 offset = number(arguments, "offset", 0);
        const qint64 limit = number(arguments, "limit", 10);
        Json page = Json::object();
        page["items"] = slice(shown, offset, limit);
        // Offsets count within the filtered list: with 12 entries shown and a limit of 10, offset
        // 0 gives 10 < 12, so there is more, and offset 10 gives 20 < 12, so there is not.
        page["hasMore"] = offset + limit < shown.size();
        return FakeCloud::zivOk(page);
    });
    cloud.serveZiv(QStringLiteral("QevUmsInbox__markRead"), [inbox](const Json& arguments) {
        const QString id = text(arguments, "inboxId");
        // The loop goes on after a match, so every entry with this id is marked. An unknown id is
        // still an ok answer, carrying false.
        bool found = false;
        for (Json& entry : *inbox) {
            if (inboxId(entry) == id) {
                entry["readFlag"] = true;
                found = true;
            }
        }
        return FakeCloud::zivOk(found);
    });
    cloud.serveZiv(QStringLiteral("QevUmsInbox__markAllRead"), [inbox, unread](const Json&) {
        // Counts only the entries this call changes, so a second call in a row answers 0.
        qint64 marked = 0;
        for (Json& entry : *inbox) {
            if (unread(entry)) {
                entry["readFlag"] = true;
                ++marked;
            }
        }
        return FakeCloud::zivOk(marked);
    });
    cloud.serveZiv(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), [inbox, unread](const Json&) {
        Json info = Json::object();
        info["unreadCount"] = std::count_if(inbox->begin(), inbox->end(), unread);
        return FakeCloud::zivOk(info);
    });
}

void servePreferences(FakeCloud& cloud, const Json& seeded)
{
    // Shared by the three handlers below, so a put or a delete shows in the next get. The seed
    // itself stays as it was.
    auto preferences = std::make_shared<Json>(seeded);
    cloud.serveZiv(QStringLiteral("QevUserPreference__qev_getMyPreferences"),
                   [preferences](const Json&) { return FakeCloud::zivOk(*preferences); });
    cloud.serveZiv(QStringLiteral("QevUserPreference__qev_putMyPreference"), [preferences](const Json& arguments) {
        (*preferences)[text(arguments, "key").toStdString()] = arguments.value("value", Json());
        return FakeCloud::zivOk(nullptr);
    });
    cloud.serveZiv(QStringLiteral("QevUserPreference__qev_deleteMyPreference"), [preferences](const Json& arguments) {
        // Erasing by key returns how many members went, so the answer is true only if the key was
        // there.
        return FakeCloud::zivOk(preferences->erase(text(arguments, "key").toStdString()) > 0);
    });
}

}  // namespace

QString FakeCloud::loadSeed(const Json& seed)
{
    if (!seed.is_object())
        return QStringLiteral("a seed is a JSON object");
    static const char* const kParts[] = {"assets", "devices", "relations", "alarms", "attributes",
                                         "timeseries", "workorders", "workorderUsers", "inbox"};
    for (const char* part : kParts) {
        if (seed.contains(part) && !seed[part].is_array())
            return QStringLiteral("\"%1\" must be a list").arg(QLatin1String(part));
    }
    if (seed.contains("preferences") && !seed["preferences"].is_object())
        return QStringLiteral("\"preferences\" must be an object");
    // An absent part reads as an empty list. The result is a copy, which each range-for below
    // keeps alive for its loop.
    auto each = [&seed](const char* part) { return seed.value(part, Json::array()); };

    for (const Json& asset : each("assets"))
        putAsset(asset);
    for (const Json& device : each("devices"))
        putDevice(device);
    for (const Json& relation : each("relations"))
        putRelation(relation);
    for (const Json& alarm : each("alarms"))
        putAlarm(alarm);
    for (const Json& row : each("attributes")) {
        if (!row.is_object() || !row.contains("value"))
            return QStringLiteral("an attribute wants entityType, id, scope, key and value");
        setAttribute(text(row, "entityType"), text(row, "id"), text(row, "scope"), text(row, "key"), row["value"]);
    }
    for (const Json& row : each("timeseries")) {
        if (!row.is_object() || !row.contains("value") || !row.contains("ts"))
            return QStringLiteral("a time-series point wants entityType, id, key, ts and value");
        addPoint(text(row, "entityType"), text(row, "id"), text(row, "key"), number(row, "ts", 0), row["value"]);
    }
    // Call handlers are registered only for parts the seed names. An empty list still registers
    // them, and they then answer from no data.
    if (seed.contains("workorders"))
        fake_cloud::serveWorkorders(*this, seed["workorders"], seed.value("workorderUsers", Json::array()));
    if (seed.contains("inbox"))
        serveInbox(*this, seed["inbox"]);
    if (seed.contains("preferences"))
        servePreferences(*this, seed["preferences"]);
    return _seedProjects(seed);
}

QString FakeCloud::loadSeedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    const auto seed = client::json::tryParse(file.readAll());
    if (!seed)
        return QStringLiteral("%1 is not JSON").arg(path);
    return loadSeed(*seed);
}

}  // namespace support
