#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"

#include <algorithm>
#include <memory>

namespace support::fake_cloud {

using client::Json;

namespace {

QString text(const Json& value, const char* key)
{
    return value.is_object() && value.contains(key) && value[key].is_string()
               ? QString::fromStdString(value[key].get<std::string>())
               : QString();
}

qint64 number(const Json& value, const char* key, qint64 fallback)
{
    return value.is_object() && value.contains(key) && value[key].is_number_integer() ? value[key].get<qint64>()
                                                                                      : fallback;
}

Json slice(const QList<Json>& items, qint64 offset, qint64 limit)
{
    Json page = Json::array();
    for (qint64 i = std::max<qint64>(offset, 0); i < items.size() && i < offset + limit; ++i)
        page.push_back(items[i]);
    return page;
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

}  // namespace

void serveWorkorders(FakeCloud& cloud, const Json& seeded, const Json& users)
{
    auto orders = std::make_shared<QList<Json>>();
    for (const Json& order : seeded)
        orders->append(order);
    cloud.serveZiv(QStringLiteral("QevWorkorder__findPageWithUsers"), [orders](const Json& arguments) {
        const Json query = arguments.value("query", Json::object());
        Json page = Json::object();
        page["items"] = slice(*orders, number(query, "offset", 0), number(query, "limit", 20));
        page["total"] = orders->size();
        return FakeCloud::zivOk(page);
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__getDetail"), [orders](const Json& arguments) {
        const QString id = text(arguments, "id");
        for (const Json& order : *orders) {
            if (text(order, "id") == id)
                return FakeCloud::zivOk(order);
        }
        return FakeCloud::zivRefusal(404, QStringLiteral("Workorder not found"));
    });
    // A new work order: the data's texts and refs kept, the attachment by its name only.
    cloud.serveZiv(QStringLiteral("QevWorkorder__createWorkorder"), [orders](const Json& arguments) {
        const Json data = arguments.value("data", Json());
        if (!data.is_object() || text(data, "title").isEmpty())
            return FakeCloud::zivRefusal(400, QStringLiteral("title is required"));
        Json order = Json::object();
        order["id"] = client::str(QStringLiteral("w%1").arg(orders->size() + 1, 7, 10, QLatin1Char('0')));
        order["code"] = client::str(QStringLiteral("WO-%1").arg(orders->size() + 1, 4, 10, QLatin1Char('0')));
        for (const char* key : {"workorderType", "title", "description"})
            order[key] = data.value(key, Json());
        order["status"] = "OPEN";
        order["refs"] = data.value("refs", Json::array());
        if (data.contains("attachment"))
            order["attachmentName"] = data["attachment"].value("fileName", Json());
        orders->prepend(order);
        return FakeCloud::zivOk(order);
    });
    cloud.serveZiv(QStringLiteral("QevWorkorder__updateWorkorder"), [orders](const Json& arguments) {
        const QString id = text(arguments, "id");
        const Json data = arguments.value("data", Json::object());
        for (Json& order : *orders) {
            if (text(order, "id") != id)
                continue;
            for (const char* key : {"workorderType", "title", "description"}) {
                if (data.contains(key))
                    order[key] = data[key];
            }
            return FakeCloud::zivOk(order);
        }
        return FakeCloud::zivRefusal(404, QStringLiteral("Workorder not found"));
    });
    auto people = std::make_shared<QList<Json>>();
    for (const Json& user : users)
        people->append(user);
    cloud.serveZiv(QStringLiteral("QevWorkorder__findDeptUsers"), [people](const Json& arguments) {
        const QString keyword = text(arguments, "keyword").trimmed();
        QList<Json> found;
        for (const Json& user : *people) {
            if (userMatches(user, keyword))
                found.append(user);
        }
        const qint64 size = number(arguments, "pageSize", 20);
        const qint64 first = (number(arguments, "pageNo", 1) - 1) * size;
        Json page = Json::object();
        page["items"] = slice(found, first, size);
        page["total"] = found.size();
        return FakeCloud::zivOk(page);
    });
}

}  // namespace support::fake_cloud
