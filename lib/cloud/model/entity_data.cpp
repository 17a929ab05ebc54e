/*
 * Converts one entity row between JSON, typed maps and display text. EntityData::fromJson checks
 * the row, reads the id, then hands the same row to one reader for each section; a section that
 * readObjectOpt does not find becomes an empty map. toJson writes the sections back under the same
 * keys, and toString builds a text form of the same four parts. The LatestValues functions are
 * free functions in the namespace, so they also work without an EntityData around them.
 */
#include "cloud/model/entity_data.h"

#include "cloud/model/base_data.h"
#include "cloud/model/describe.h"

#include <QStringList>

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {

// Turns "timeseries" into a map from key to point list, keeping the points in the order of the
// JSON array. A key with an empty array still gets an entry with an empty list.
std::map<QString, QList<TsValue>> readTimeseries(const Json& row)
{
    std::map<QString, QList<TsValue>> out;
    const Json* series = json::readObjectOpt(row, "timeseries");
    if (!series)
        return out;
    for (const auto& [key, points] : series->items()) {
        // Label that tells expectArray which series it is looking at; for key "temperature" it
        // ends in ".temperature".
        const std::string label = json::keyLabel("timeseries") + "." + key;
        QList<TsValue> values;
        for (const Json& point : json::expectArray(points, label))
            values.append(TsValue::fromJson(point));
        out.insert_or_assign(client::qs(key), std::move(values));
    }
    return out;
}

// JSON object keys are text, so each one is parsed back to the number it stands for: "12" becomes
// id 12. Text such as "12a", an empty key or a number outside the qint64 range raises JsonError
// and the whole row fails, rather than one entry being dropped.
std::map<qint64, ComparisonTsValue> readAggLatest(const Json& row)
{
    std::map<qint64, ComparisonTsValue> out;
    const Json* agg = json::readObjectOpt(row, "aggLatest");
    if (!agg)
        return out;
    for (const auto& [key, value] : agg->items()) {
        bool ok = false;
        const qint64 id = client::qs(key).toLongLong(&ok, 10);
        if (!ok)
            throw client::JsonError(json::keyLabel("aggLatest") + ": not a decimal integer: " + key);
        // "7" and "07" parse to the same id; the one visited last then replaces the other.
        out.insert_or_assign(id, ComparisonTsValue::fromJson(value));
    }
    return out;
}

QString pointsText(const QList<TsValue>& points)
{
    QStringList parts;
    for (const auto& point : points)
        parts << point.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

LatestValues readLatestValues(const Json& row)
{
    LatestValues out;
    const Json* latest = json::readObjectOpt(row, "latest");
    if (!latest)
        return out;
    for (const auto& [typeName, values] : latest->items()) {
        const EntityKeyType type = entityKeyTypeFromString(client::qs(typeName));
        // Creates the inner map even when the object under this type is empty, so the type stays
        // visible in the result. If two names resolve to the same type, their keys merge into this
        // one map and a repeated key takes the later value.
        auto& byKey = out[type];
        for (const auto& [key, value] : json::expectObject(values, json::keyLabel("latest") + "." + typeName).items())
            byKey.insert_or_assign(client::qs(key), TsValue::fromJson(value));
    }
    return out;
}

// Inverse of readLatestValues: a type with no keys is written as an empty object, so it survives a
// round trip.
Json toJson(const LatestValues& latest)
{
    Json out = Json::object();
    for (const auto& [type, byKey] : latest) {
        Json values = Json::object();
        for (const auto& [key, value] : byKey)
            values[client::str(key)] = value.toJson();
        out[client::str(toShortString(type))] = std::move(values);
    }
    return out;
}

QString toString(const LatestValues& latest)
{
    QStringList types;
    for (const auto& [type, byKey] : latest) {
        QStringList values;
        for (const auto& [key, value] : byKey)
            values << key + QStringLiteral(": ") + value.toString();
        types << toString(type) + QStringLiteral(": {") + values.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QLatin1Char('{') + types.join(QStringLiteral(", ")) + QLatin1Char('}');
}

EntityData::EntityData(EntityId entityId, LatestValues latest, std::map<QString, QList<TsValue>> timeseries,
                       std::map<qint64, ComparisonTsValue> aggLatest)
    : _entityId(std::move(entityId)),
      _latestValues(std::move(latest)),
      _timeseries(std::move(timeseries)),
      _aggLatest(std::move(aggLatest))
{
}

// Reading into locals fixes the order in which bad input is reported: id, latest, timeseries,
// aggLatest. As direct constructor arguments the calls would run in an unspecified order.
EntityData EntityData::fromJson(const Json& map)
{
    json::expectObject(map, "entity data");
    EntityId id = record::readAnyId(map, "entityId");
    LatestValues latest = readLatestValues(map);
    auto timeseries = readTimeseries(map);
    auto aggLatest = readAggLatest(map);
    return EntityData(std::move(id), std::move(latest), std::move(timeseries), std::move(aggLatest));
}

// Looks up the type first and the key inside it second. find is used because operator[] would
// insert missing entries and cannot be called on a const map.
std::optional<QString> EntityData::_latest(const QString& key, EntityKeyType type) const
{
    const auto byType = _latestValues.find(type);
    if (byType == _latestValues.end())
        return std::nullopt;
    const auto value = byType->second.find(key);
    if (value == byType->second.end())
        return std::nullopt;
    return value->second.value;
}

Json EntityData::toJson() const
{
    Json out = Json::object();
    out["entityId"] = _entityId.toJson();
    // The namespace must be spelled out: inside this class a plain toJson names the member, which
    // takes no argument.
    out["latest"] = cloud::toJson(_latestValues);
    Json series = Json::object();
    for (const auto& [key, points] : _timeseries) {
        Json list = Json::array();
        for (const auto& point : points)
            list.push_back(point.toJson());
        series[client::str(key)] = std::move(list);
    }
    // Written even when empty, as are the other sections, so a row that came without "timeseries"
    // goes out with an empty object.
    out["timeseries"] = std::move(series);
    Json agg = Json::object();
    // Ids become decimal text again, the form readAggLatest parses.
    for (const auto& [id, value] : _aggLatest)
        agg[std::to_string(id)] = value.toJson();
    out["aggLatest"] = std::move(agg);
    return out;
}

QString EntityData::toString() const
{
    QStringList series;
    for (const auto& [key, points] : _timeseries)
        series << key + QStringLiteral(": ") + pointsText(points);
    QStringList agg;
    for (const auto& [id, value] : _aggLatest)
        agg << QString::number(id) + QStringLiteral(": ") + value.toString();
    // The maps are first flattened to "{key: value, ...}" strings, then added as single fields.
    // cloud::toString is qualified for the same reason as cloud::toJson above.
    return client::TextForm::braced(QStringLiteral("EntityData"))
        .add("entityId", describe(_entityId))
        .add("latest", describe(cloud::toString(_latestValues)))
        .add("timeseries", describe(QLatin1Char('{') + series.join(QStringLiteral(", ")) + QLatin1Char('}')))
        .add("aggLatest", describe(QLatin1Char('{') + agg.join(QStringLiteral(", ")) + QLatin1Char('}')))
        .text();
}

}  // namespace cloud
