#pragma once

// Attributes and time series of any platform entity. Holds only the client, which
// outlives it; every call runs on the UI thread. Reads fail with ThingsboardError;
// saves answer true for a 2xx reply and false otherwise, and never fail.

#include "base/json.h"
#include "cloud/model/attribute_scope.h"
#include "cloud/model/entity_id.h"
#include "cloud/service/rest_json_converter.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

// The history window's default point limit; callers that need fewer pass their own.
inline constexpr int kDefaultTimeseriesLimit = 10000;

class AttributeService final {
public:
    explicit AttributeService(ThingsboardClient& client) : _client(client) {}

    // Every scope.
    [[nodiscard]] QCoro::Task<AttributeKvEntries> getAttributeKvEntries(EntityId entityId, QStringList keys);
    // `scope` is a scope's name (toShortString of AttributeScope).
    [[nodiscard]] QCoro::Task<AttributeKvEntries> getAttributesByScope(EntityId entityId, QString scope,
                                                                       QStringList keys);
    [[nodiscard]] QCoro::Task<TsKvEntries> getLatestTimeseries(EntityId entityId, QStringList keys);
    // Newest first, at most `limit` points; times and interval in milliseconds.
    [[nodiscard]] QCoro::Task<TsKvEntries> getTimeseries(EntityId entityId, QStringList keys, Aggregation agg,
                                                         qint64 startTs, qint64 endTs, qint64 intervalMs,
                                                         int limit = kDefaultTimeseriesLimit);

    [[nodiscard]] QCoro::Task<bool> saveEntityAttributesV2(EntityId entityId, QString scope, client::Json attributes);
    [[nodiscard]] QCoro::Task<bool> saveEntityTelemetry(EntityId entityId, client::Json values);

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
