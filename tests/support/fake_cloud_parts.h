#pragma once

// Small helpers the parts of FakeCloud share.

#include "base/json.h"
#include "support/fake_http_server.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace support {
class FakeCloud;
}  // namespace support

namespace support::fake_cloud {

// The id text of a record's "id" object, "" without one.
[[nodiscard]] inline QString idOf(const client::Json& record)
{
    if (!record.is_object() || !record.contains("id") || !record["id"].is_object())
        return {};
    const auto& id = record["id"];
    return id.contains("id") && id["id"].is_string() ? client::qs(id["id"].get<std::string>()) : QString();
}

[[nodiscard]] inline client::Json* findById(QList<client::Json>& store, const QString& id)
{
    for (auto& record : store) {
        if (idOf(record) == id)
            return &record;
    }
    return nullptr;
}

[[nodiscard]] inline const client::Json* findById(const QList<client::Json>& store, const QString& id)
{
    for (const auto& record : store) {
        if (idOf(record) == id)
            return &record;
    }
    return nullptr;
}

[[nodiscard]] inline client::Json idObject(const QString& entityType, const QString& id)
{
    client::Json out = client::Json::object();
    out["entityType"] = client::str(entityType);
    out["id"] = client::str(id);
    return out;
}

// A query value fully decoded, none when the key is absent.
[[nodiscard]] inline std::optional<QString> queryValue(const RecordedRequest& request, const QString& key)
{
    if (!request.query.hasQueryItem(key))
        return std::nullopt;
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

// A text a JSON value shows as: texts as they are, everything else as JSON.
[[nodiscard]] inline QString valueText(const client::Json& value)
{
    return value.is_string() ? client::qs(value.get<std::string>()) : client::json::dumpString(value);
}

// The text at `key` of an object, "" when it holds no text.
[[nodiscard]] inline QString text(const client::Json& value, const char* key)
{
    return value.is_object() && value.contains(key) && value[key].is_string()
               ? QString::fromStdString(value[key].get<std::string>())
               : QString();
}

// The whole number at `key` of an object, `fallback` when it holds none.
[[nodiscard]] inline qint64 number(const client::Json& value, const char* key, qint64 fallback)
{
    return value.is_object() && value.contains(key) && value[key].is_number_integer() ? value[key].get<qint64>()
                                                                                      : fallback;
}

// The items from `offset`, at most `limit` of them, as a JSON array.
[[nodiscard]] inline client::Json slice(const QList<client::Json>& items, qint64 offset, qint64 limit)
{
    client::Json out = client::Json::array();
    for (qint64 i = std::max<qint64>(offset, 0); i < items.size() && i < offset + limit; ++i)
        out.push_back(items[i]);
    return out;
}

// One page of `rows` as the platform's list and query replies give it.
[[nodiscard]] inline client::Json page(const QList<client::Json>& rows, int pageSize, int page)
{
    client::Json data = client::Json::array();
    const qsizetype first = qsizetype(pageSize) * page;
    for (qsizetype i = first; i < rows.size() && i < first + pageSize; ++i)
        data.push_back(rows[i]);
    client::Json out = client::Json::object();
    out["data"] = std::move(data);
    out["totalPages"] = (rows.size() + pageSize - 1) / pageSize;
    out["totalElements"] = rows.size();
    out["hasNext"] = first + pageSize < rows.size();
    return out;
}

// The work-order ZIV methods over `seeded` records (fake_cloud_workorders.cpp): list,
// detail, create and update keep one list; findDeptUsers pages `users`
// ({"userId", "userName", "email", "phone"}) by "keyword", and the list and the
// detail name a creator and the added people by those records.
void serveWorkorders(FakeCloud& cloud, const client::Json& seeded, const client::Json& users);

}  // namespace support::fake_cloud
