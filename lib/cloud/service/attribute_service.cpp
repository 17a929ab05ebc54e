/*
 * Reads and writes the attributes and time series of one entity, with paths that all start from
 * telemetryPath. Reads put the keys into the query, await the reply and let RestJsonConverter
 * build the entries, so an unreadable body comes out as a ThingsboardError. Saves wrap their
 * request in a lambda and let isSuccessful reduce the outcome to a bool, so the caller learns that
 * a save failed but not why.
 */
#include "cloud/service/attribute_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

namespace {

// Joins the keys into one parameter: temp and hum give keys=temp,hum. An empty list still sends
// the parameter, with an empty value.
QueryParams keysQuery(const QStringList& keys)
{
    QueryParams query;
    query.emplace_back(QStringLiteral("keys"), keys.join(QLatin1Char(',')));
    return query;
}

}  // namespace

QCoro::Task<AttributeKvEntries> AttributeService::getAttributeKvEntries(EntityId entityId, QStringList keys)
{
    const QString path = telemetryPath(entityId) + QStringLiteral("/values/attributes");
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt), keysQuery(keys));
    co_return readReply(reply, &RestJsonConverter::toAttributes);
}

QCoro::Task<AttributeKvEntries> AttributeService::getAttributesByScope(EntityId entityId, QString scope,
                                                                       QStringList keys)
{
    // The scope is caller text like the id, so it is checked and encoded too; an unusable one
    // throws before the request.
    const QString path = telemetryPath(entityId) + QStringLiteral("/values/attributes/") + pathSegment(scope);
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt), keysQuery(keys));
    co_return readReply(reply, &RestJsonConverter::toAttributes);
}

QCoro::Task<TsKvEntries> AttributeService::getLatestTimeseries(EntityId entityId, QStringList keys)
{
    const QString path = telemetryPath(entityId) + QStringLiteral("/values/timeseries");
    QueryParams query = keysQuery(keys);
    // Without this ThingsBoard sends the values as strings, and the converter, which goes by the
    // JSON type, would make each of them a text entry.
    query.emplace_back(QStringLiteral("useStrictDataTypes"), QStringLiteral("true"));
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt), std::move(query));
    co_return readReply(reply, &RestJsonConverter::toTimeseries);
}

QCoro::Task<TsKvEntries> AttributeService::getTimeseries(EntityId entityId, QStringList keys, Aggregation agg,
                                                         qint64 startTs, qint64 endTs, qint64 intervalMs, int limit)
{
    const QString path = telemetryPath(entityId) + QStringLiteral("/values/timeseries");
    QueryParams query = keysQuery(keys);
    query.emplace_back(QStringLiteral("interval"), QString::number(intervalMs));
    query.emplace_back(QStringLiteral("agg"), toShortString(agg));
    query.emplace_back(QStringLiteral("limit"), QString::number(limit));
    // Works together with the limit: with limit 2 and raw points at 1000, 2000 and 3000, the reply
    // holds 3000 and 2000, so the oldest are the ones cut off.
    query.emplace_back(QStringLiteral("orderBy"), QStringLiteral("DESC"));
    query.emplace_back(QStringLiteral("useStrictDataTypes"), QStringLiteral("true"));
    query.emplace_back(QStringLiteral("startTs"), QString::number(startTs));
    query.emplace_back(QStringLiteral("endTs"), QString::number(endTs));
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt), std::move(query));
    co_return readReply(reply, &RestJsonConverter::toTimeseries);
}

QCoro::Task<bool> AttributeService::saveEntityAttributesV2(EntityId entityId, QString scope, client::Json attributes)
{
    // The path is built inside the request, so a refused id is a false like any failure.
    auto request = [this, entityId, scope, attributes](RequestConfig config) {
        return _client.post(telemetryPath(entityId) + QStringLiteral("/attributes/") + pathSegment(scope), attributes,
                            QueryParams(), defaultHttpOptionsFromConfig(config));
    };
    // The moved lambda carries its own copies of the id, scope and attributes, so the request does
    // not depend on this call's parameters.
    co_return co_await isSuccessful(std::move(request));
}

QCoro::Task<bool> AttributeService::saveEntityTelemetry(EntityId entityId, client::Json values)
{
    auto request = [this, entityId, values](RequestConfig config) {
        // The telemetry endpoint wants a scope segment in its path, and ANY fills it; time series
        // are not split by scope as attributes are.
        return _client.post(telemetryPath(entityId) + QStringLiteral("/timeseries/ANY"), values, QueryParams(),
                            defaultHttpOptionsFromConfig(config));
    };
    co_return co_await isSuccessful(std::move(request));
}

}  // namespace cloud
