#pragma once

// A monitoring project and its points as the platform holds them on a FakeCloud: the
// assets, each point's metric codes in its "fields" attribute and the project's
// "Contains" relation to it.

#include "base/json.h"

#include "support/fake_cloud.h"

#include <QString>

namespace point_detail_test {

inline QString uuid(char kind, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-000000000000").arg(QLatin1Char(kind)).arg(n, 7, 10, QLatin1Char('0'));
}

inline void putAsset(support::FakeCloud& cloud, const QString& id, const char* type, const QString& name,
                     const QString& label)
{
    client::Json record = client::Json::object();
    record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
    record["name"] = client::str(name);
    record["type"] = type;
    record["label"] = client::str(label);
    cloud.putAsset(record);
}

inline void putProject(support::FakeCloud& cloud, const QString& id)
{
    putAsset(cloud, id, "MonitoringProject", QStringLiteral("mp-1"), QStringLiteral("North Bridge"));
}

// Point `n` of `project`; its id.
inline QString putPoint(support::FakeCloud& cloud, const QString& project, int n, const QString& label,
                        client::Json fields)
{
    const QString id = uuid('a', 100 + n);
    putAsset(cloud, id, "MonitoringPoint", QStringLiteral("pt-%1").arg(n), label);
    cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("fields"),
                       std::move(fields));
    client::Json r = client::Json::object();
    r["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), project);
    r["to"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
    r["type"] = "Contains";
    r["typeGroup"] = "COMMON";
    cloud.putRelation(r);
    return id;
}

}  // namespace point_detail_test
