#pragma once

// One page of rows of a query or list reply. A page reads as a whole or not at all.

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

namespace cloud {

template <typename T>
struct PageData {
    QList<T> data;
    qint64 totalPages = 0;
    qint64 totalElements = 0;
    bool hasNext = false;

    // "data" (each element an object, read by `readRow` in order), then
    // "totalPages", "totalElements" and "hasNext", all required.
    template <typename RowReader>
    [[nodiscard]] static PageData fromJson(const client::Json& map, RowReader readRow)
    {
        namespace json = client::json;
        json::expectObject(map, "page");
        PageData page;
        const client::Json& rows = json::readArray(map, "data");
        page.data.reserve(static_cast<qsizetype>(rows.size()));
        std::size_t index = 0;
        for (const client::Json& row : rows) {
            json::expectObject(row, json::keyLabel("data") + "[" + std::to_string(index++) + "]");
            page.data.append(readRow(row));
        }
        page.totalPages = json::read<qint64>(map, "totalPages");
        page.totalElements = json::read<qint64>(map, "totalElements");
        page.hasNext = json::read<bool>(map, "hasNext");
        return page;
    }

    [[nodiscard]] client::Json toJson() const
    {
        client::Json rows = client::Json::array();
        for (const T& row : data)
            rows.push_back(row.toJson());
        client::Json out = client::Json::object();
        out["data"] = std::move(rows);
        out["totalPages"] = totalPages;
        out["totalElements"] = totalElements;
        out["hasNext"] = hasNext;
        return out;
    }

    // Rows one per line.
    [[nodiscard]] QString toString() const
    {
        QStringList rows;
        for (const T& row : data)
            rows << row.toString();
        return QStringLiteral("PageData{totalPages: %1, totalElements: %2, hasNext: %3, data:\n")
                   .arg(totalPages)
                   .arg(totalElements)
                   .arg(hasNext ? QStringLiteral("true") : QStringLiteral("false"))
            + rows.join(QLatin1Char('\n')) + QStringLiteral("\n}");
    }
};

}  // namespace cloud
