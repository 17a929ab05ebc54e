#pragma once

// The few conversions the request and reply values of the instrument share beyond
// base/json.h: optional whole numbers, nullable members, lists of values.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace client::value_json {

// Any JSON number, its integer part; absent or null gives none; it must fit an int.
[[nodiscard]] std::optional<int> readIntOpt(const Json& object, std::string_view key);

// A present member that must be a list of texts (a number in it fails).
[[nodiscard]] QList<QString> readTexts(const Json& object, std::string_view key);
// The same where absent or null gives an empty list.
[[nodiscard]] QList<QString> readTextsOr(const Json& object, std::string_view key);

[[nodiscard]] Json texts(const QList<QString>& items);

// null for none.
[[nodiscard]] Json nullable(const std::optional<QString>& value);
[[nodiscard]] Json nullable(const std::optional<int>& value);
[[nodiscard]] Json nullable(const std::optional<qint64>& value);
[[nodiscard]] Json nullable(const std::optional<bool>& value);
[[nodiscard]] Json nullable(const std::optional<double>& value);

// Each item's toJson, in order.
template <typename T>
[[nodiscard]] Json list(const QList<T>& items)
{
    Json out = Json::array();
    for (const auto& item : items)
        out.push_back(item.toJson());
    return out;
}

// Each element of a required list read by T::fromJson; the element's label names
// its place ("cruisePoints[2]") when a kind is wrong.
template <typename T>
[[nodiscard]] QList<T> readList(const Json& object, std::string_view key)
{
    const Json& items = json::readArray(object, key);
    QList<T> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(T::fromJson(json::expectObject(items[i], std::string(key) + "[" + std::to_string(i) + "]")));
    return out;
}

// The same where absent or null gives an empty list.
template <typename T>
[[nodiscard]] QList<T> readListOr(const Json& object, std::string_view key)
{
    return json::hasValue(object, key) ? readList<T>(object, key) : QList<T>();
}

}  // namespace client::value_json
