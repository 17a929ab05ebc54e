/*
 * Fills a fake cloud with the records the asset screens load: a device or point is stored, given
 * its attributes and then tied to the project by a "Contains" relation. The helpers return the new
 * record's id, which a test can pass to relate to add further links, with channel supplying the
 * extra data for a link. A loose device is stored without the project relation. Tests put their
 * data in place before they open a page, since opening it starts the loading.
 */
#pragma once

// A project on a FakeCloud with bound devices, monitoring points and their
// relations, for the asset management screens.

#include "project_pages/pages_fixture.h"

#include "services/project/project_info.h"

#include <optional>

namespace project_pages_test {

class AssetFixture : public PagesFixture {
protected:
    // A device the project contains, with its attributes (SERVER_SCOPE); a null
    // `created` stores the record without a creation time.
    QString device(int n, const char* type, client::Json attributes, client::Json created = 1000)
    {
        // The letter differs between device, point and looseDevice, so a device 1 and a point 1 in
        // the same test do not share an id.
        const QString id = uuid('d', n);
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        record["name"] = client::str(QStringLiteral("plat-%1").arg(n));
        record["type"] = type;
        // A null stays in the record as an explicit null value; the key itself is not left out.
        record["createdTime"] = std::move(created);
        cloud.putDevice(record);
        for (auto& [key, value] : attributes.items())
            cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), client::qs(key), value);
        // The direction matters: the project is the "from" side and the device the "to" side.
        relate("ASSET", projectId, "DEVICE", id, "Contains");
        return id;
    }

    // A monitoring point of the project.
    QString point(int n, const char* label, qint64 created, client::Json attributes = client::Json::object())
    {
        const QString id = uuid('p', n);
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
        record["name"] = client::str(QStringLiteral("pt-%1").arg(n));
        record["type"] = "MonitoringPoint";
        record["label"] = label;
        record["createdTime"] = created;
        cloud.putAsset(record);
        for (auto& [key, value] : attributes.items())
            cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), client::qs(key), value);
        relate("ASSET", projectId, "ASSET", id, "Contains");
        return id;
    }

    // A device of the platform the project does not contain.
    QString looseDevice(int n, const char* name)
    {
        const QString id = uuid('e', n);
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        record["name"] = name;
        record["type"] = "other";
        cloud.putDevice(record);
        return id;
    }

    void relate(const char* fromType, const QString& from, const char* toType, const QString& to, const char* type,
                std::optional<client::Json> info = std::nullopt)
    {
        client::Json relation = client::Json::object();
        relation["from"] = support::FakeCloud::entityId(QString::fromLatin1(fromType), from);
        relation["to"] = support::FakeCloud::entityId(QString::fromLatin1(toType), to);
        relation["type"] = type;
        // Without info the additionalInfo key is absent altogether, not null.
        if (info)
            relation["additionalInfo"] = *info;
        cloud.putRelation(relation);
    }

    // Additional data for relate, naming one target key and a single metric, "dx".
    static client::Json channel(const char* key)
    {
        client::Json info = client::Json::object();
        info["channel"] = client::Json{{"key", key}, {"fields", client::Json::array({"dx"})}};
        return info;
    }

    [[nodiscard]] int requests(const QByteArray& method, const QString& path) const
    {
        int n = 0;
        // Adds the comparison as 0 or 1, so requests to the same path with another method are not
        // counted.
        for (const auto& request : cloud.http().requestsTo(path))
            n += request.method == method;
        return n;
    }

    // Must stay above info: members are initialised in the order of declaration, and info reads
    // projectId.
    QString projectId = project(1, QStringLiteral("North"));
    client::ProjectInfo info{cloud::AssetId(projectId), QStringLiteral("North")};
};

}  // namespace project_pages_test
