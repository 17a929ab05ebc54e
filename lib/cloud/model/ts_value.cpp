/*
 * Reads time-stamped values in their two JSON shapes, an object with "ts" and "value" or a pair
 * [ts, value], and writes the object shape. Both readers pass the value through tsValueText, so it
 * ends up as optional text whatever its JSON type. ComparisonTsValue builds on this with a current
 * and an optional previous value.
 */
#include "cloud/model/ts_value.h"

namespace cloud {

using client::Json;
namespace json = client::json;

std::optional<QString> tsValueText(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // Strings are taken out directly, because dumping one as JSON would add quotes and escapes.
    // The type is lost: the number 5 and the string "5" both give the text 5.
    if (value.is_string())
        return client::qs(value.get<std::string>());
    return json::dumpString(value);
}

TsValue TsValue::fromJson(const Json& map)
{
    json::expectObject(map, "time-stamped value");
    TsValue out;
    out.ts = json::read<qint64>(map, "ts");
    // A missing "value" and a null one both end as no value.
    if (const auto it = map.find("value"); it != map.end())
        out.value = tsValueText(*it);
    return out;
}

TsValue TsValue::fromJsonList(const Json& list)
{
    json::expectArray(list, "time-stamped value");
    // Checked before the indexing below, which needs both elements to exist.
    if (list.size() != 2)
        throw client::JsonError("time-stamped value: expected [ts, value], got " + list.dump());
    TsValue out;
    out.ts = json::as<qint64>(list[0], "time-stamped value ts");
    out.value = tsValueText(list[1]);
    return out;
}

Json TsValue::toJson() const
{
    Json out = Json::object();
    out["ts"] = ts;
    // A value goes out as a JSON string, so a 5 read as a number is written as "5".
    out["value"] = value ? Json(client::str(*value)) : Json(nullptr);
    return out;
}

QString TsValue::toString() const
{
    return QStringLiteral("TsValue{ts: ") + QString::number(ts) + QStringLiteral(", value: ")
        + value.value_or(QStringLiteral("null")) + QLatin1Char('}');
}

ComparisonTsValue ComparisonTsValue::fromJson(const Json& map)
{
    json::expectObject(map, "comparison value");
    ComparisonTsValue out;
    out.current = TsValue::fromJson(json::readObject(map, "current"));
    if (const Json* previous = json::readObjectOpt(map, "previous"))
        out.previous = TsValue::fromJson(*previous);
    return out;
}

Json ComparisonTsValue::toJson() const
{
    Json out = Json::object();
    out["current"] = current.toJson();
    // The key is written as null when there is no previous value; fromJson reads that back as
    // none.
    out["previous"] = previous ? previous->toJson() : Json(nullptr);
    return out;
}

QString ComparisonTsValue::toString() const
{
    return QStringLiteral("ComparisonTsValue{current: ") + current.toString() + QStringLiteral(", previous: ")
        + (previous ? previous->toString() : QStringLiteral("null")) + QLatin1Char('}');
}

}  // namespace cloud
