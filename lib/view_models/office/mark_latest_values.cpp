/*
 * Turns a point's stored field list into metric codes and fetches their latest values in two
 * dependent reads. loadMarkLatestValues passes the first answer through markMetricCodes, whose
 * result is both the key list of the second read and the order kept in the answer. markMetricValue
 * then reduces each returned entry to a number or none.
 */
#include "view_models/office/mark_latest_values.h"

#include "base/json.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "view_models/office/point_detail_values.h"

namespace client {

QStringList markMetricCodes(const std::optional<cloud::KvValue>& fields)
{
    const QString* text = fields ? std::get_if<QString>(&*fields) : nullptr;
    if (!text || text->isEmpty())
        return {};
    const std::optional<Json> decoded = json::tryParse(text->toUtf8());
    // A bare name such as temp does not parse and becomes the one code, whereas {"a":1} parses, is
    // no list and ends with no codes.
    if (!decoded)
        return {*text};
    QStringList codes;
    if (decoded->is_array()) {
        // A text element loses its JSON quotes and another kind keeps its JSON form: ["a", 5]
        // gives a and 5.
        for (const Json& element : *decoded)
            codes.append(element.is_string() ? qs(element.get<std::string>()) : json::dumpString(element));
    }
    return codes;
}

std::optional<double> markMetricValue(const cloud::KvValue& value, bool isJson)
{
    if (const auto* n = std::get_if<qint64>(&value))
        return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    const auto* text = std::get_if<QString>(&value);
    // The flag is what keeps a JSON value held as text from being read as a number.
    if (!text || isJson)
        return std::nullopt;
    return parseDecimalText(*text);
}

QCoro::Task<MarkLatestValues> loadMarkLatestValues(cloud::ThingsboardClient& client, cloud::EntityId pointId)
{
    cloud::AttributeService& attributes = client.getAttributeService();
    const QStringList fieldsKey{QStringLiteral("fields")};
    const cloud::AttributeKvEntries stored = co_await attributes.getAttributeKvEntries(pointId, fieldsKey);
    std::optional<cloud::KvValue> fields;
    for (const auto& entry : stored) {
        if (entry->getKey() == fieldsKey.front()) {
            fields = entry->getValue();
            break;
        }
    }
    MarkLatestValues latest;
    latest.codes = markMetricCodes(fields);
    if (latest.codes.isEmpty())
        co_return latest;
    const cloud::TsKvEntries entries = co_await attributes.getLatestTimeseries(pointId, latest.codes);
    for (const auto& entry : entries)
        latest.values.insert(entry->getKey(), markMetricValue(entry->getValue(), entry->getJsonValue().has_value()));
    co_return latest;
}

}  // namespace client
