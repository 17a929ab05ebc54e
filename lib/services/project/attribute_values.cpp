/*
 * Finds attribute values by key and turns them, or JSON values, into text.
 */
#include "services/project/attribute_values.h"

namespace client {

std::optional<cloud::KvValue> firstValue(const cloud::AttributeKvEntries& entries, const QString& key)
{
    for (const auto& entry : entries) {
        // Null entries are skipped, and the first match wins when a key occurs twice.
        if (entry && entry->getKey() == key)
            return entry->getValue();
    }
    return std::nullopt;
}

QString kvText(const cloud::KvValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* whole = std::get_if<qint64>(&value))
        return QString::number(*whole);
    // 17 significant digits are enough to read the same double back; 0.1 becomes
    // 0.10000000000000001.
    if (const auto* real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    return std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> firstText(const cloud::AttributeKvEntries& entries, const QString& key)
{
    const auto value = firstValue(entries, key);
    return value ? std::optional<QString>(kvText(*value)) : std::nullopt;
}

QString jsonText(const Json& value)
{
    // A string gives its bare content, without the quotes that dumping it would add.
    return value.is_string() ? qs(value.get<std::string>()) : json::dumpString(value);
}

}  // namespace client
