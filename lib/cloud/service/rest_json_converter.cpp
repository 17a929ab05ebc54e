/*
 * Turns attribute and time series replies into typed, immutable, shared key-value entries. Both
 * readers check the shape, take out the key and time, and leave the value to _parseValue, which
 * chooses the entry class by the JSON type. A null reply gives an empty list, while a wrong shape
 * or an unsupported value throws and loses the whole list, not just one entry.
 */
#include "cloud/service/rest_json_converter.h"

#include "cloud/error/thingsboard_error.h"

#include <limits>

namespace cloud {

using client::Json;
namespace json = client::json;

AttributeKvEntries RestJsonConverter::toAttributes(const Json& reply)
{
    AttributeKvEntries out;
    if (reply.is_null())
        return out;
    json::expectArray(reply, "attributes");
    for (const Json& element : reply) {
        json::expectObject(element, "attribute");
        const QString key = json::read<QString>(element, "key");
        const qint64 lastUpdateTs = json::read<qint64>(element, "lastUpdateTs");
        const auto value = element.find("value");
        // A missing value is passed on as null, which _parseValue refuses, so one attribute
        // without a value fails the whole reply.
        out.append(std::make_shared<const BaseAttributeKvEntry>(
            _parseValue(key, value == element.end() ? Json() : *value), lastUpdateTs));
    }
    return out;
}

TsKvEntries RestJsonConverter::toTimeseries(const Json& reply)
{
    TsKvEntries out;
    if (reply.is_null())
        return out;
    json::expectObject(reply, "time series");
    // The reply maps each key to an array of points; the result is one flat list in which a key's
    // points stay together in their order.
    for (const auto& [keyText, points] : reply.items()) {
        const QString key = client::qs(keyText);
        for (const Json& point : json::expectArray(points, json::keyLabel(keyText))) {
            json::expectObject(point, json::keyLabel(keyText) + " point");
            // Unlike in toAttributes, a point without a value is passed over, and its ts is not
            // read.
            if (!json::hasValue(point, "value"))
                continue;
            const qint64 ts = json::read<qint64>(point, "ts");
            out.append(std::make_shared<const BasicTsKvEntry>(ts, _parseValue(key, point.at("value"))));
        }
    }
    return out;
}

std::shared_ptr<const BasicKvEntry> RestJsonConverter::_parseValue(const QString& key, const Json& value)
{
    // Objects and arrays are kept as their JSON text.
    if (value.is_object() || value.is_array())
        return std::make_shared<const JsonDataEntry>(key, json::dumpString(value));
    if (value.is_boolean())
        return std::make_shared<const BooleanDataEntry>(key, value.get<bool>());
    if (value.is_number())
        return _parseNumericValue(key, value);
    if (value.is_string())
        return std::make_shared<const StringDataEntry>(key, client::qs(value.get<std::string>()));
    // What is left here is chiefly null, which has no entry class.
    throw ThingsboardError(QStringLiteral("Can't parse value: ") + json::dumpString(value),
                           ThingsBoardErrorCode::invalidArguments);
}

// The unsigned check must come first, because is_number_integer is true for unsigned numbers too
// and get would then wrap. So 9223372036854775807 stays a LongDataEntry, while 9223372036854775808
// becomes a DoubleDataEntry.
std::shared_ptr<const BasicKvEntry> RestJsonConverter::_parseNumericValue(const QString& key, const Json& value)
{
    // An integer past the signed 64-bit range keeps its magnitude as a real.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::make_shared<const DoubleDataEntry>(key, value.get<double>());
    if (value.is_number_integer())
        return std::make_shared<const LongDataEntry>(key, value.get<qint64>());
    // Numbers written with a fraction or exponent end here, so 21.0 is a real and 21 an integer.
    return std::make_shared<const DoubleDataEntry>(key, value.get<double>());
}

}  // namespace cloud
