/*
 * Converts between JSON and the optional values and text lists that requests and replies hold.
 * Reading checks kind and range, while writing turns a missing optional into null.
 */
#include "instrument/rpc/common/value_json.h"

#include <limits>

namespace client::value_json {

std::optional<int> readIntOpt(const Json& object, std::string_view key)
{
    const auto value = json::readTruncatedOpt(object, key);
    if (!value)
        return std::nullopt;
    // Compared before narrowing, because the cast alone would change the value silently:
    // 2147483647 passes, 2147483648 throws.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw JsonError(json::keyLabel(key) + ": integer out of range, got " + std::to_string(*value));
    return static_cast<int>(*value);
}

QList<QString> readTexts(const Json& object, std::string_view key)
{
    const Json& items = json::readArray(object, key);
    QList<QString> out;
    // The index is part of the label, so a wrong third element is reported as key[2].
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(json::as<QString>(items[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

QList<QString> readTextsOr(const Json& object, std::string_view key)
{
    return json::hasValue(object, key) ? readTexts(object, key) : QList<QString>();
}

Json texts(const QList<QString>& items)
{
    Json out = Json::array();
    for (const auto& item : items)
        out.push_back(str(item));
    return out;
}

Json nullable(const std::optional<QString>& value)
{
    // Both branches are made Json because the conditional needs one common type; a default Json is
    // null.
    return value ? Json(str(*value)) : Json();
}

Json nullable(const std::optional<int>& value)
{
    return value ? Json(*value) : Json();
}

Json nullable(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

Json nullable(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json();
}

Json nullable(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

}  // namespace client::value_json
