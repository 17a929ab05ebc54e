#pragma once

// One row of an entity query reply: the entity's id and the latest values of the
// keys the query asked for, by the key type it asked for them with.

#include "base/json.h"
#include "cloud/model/entity_id.h"
#include "cloud/model/entity_key.h"
#include "cloud/model/ts_value.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace cloud {

using LatestValues = std::map<EntityKeyType, std::map<QString, TsValue>>;

// "latest" of a row: key type names (any case) to objects from key to {"ts", "value"};
// absent or null gives the empty map.
[[nodiscard]] LatestValues readLatestValues(const client::Json& row);
[[nodiscard]] client::Json toJson(const LatestValues& latest);
[[nodiscard]] QString toString(const LatestValues& latest);

class EntityData final {
public:
    EntityData(EntityId entityId, LatestValues latest = {}, std::map<QString, QList<TsValue>> timeseries = {},
               std::map<qint64, ComparisonTsValue> aggLatest = {});

    [[nodiscard]] static EntityData fromJson(const client::Json& map);

    [[nodiscard]] const EntityId& entityId() const { return _entityId; }
    [[nodiscard]] const LatestValues& latest() const { return _latestValues; }
    [[nodiscard]] const std::map<QString, QList<TsValue>>& timeseries() const { return _timeseries; }
    [[nodiscard]] const std::map<qint64, ComparisonTsValue>& aggLatest() const { return _aggLatest; }

    // The value text under that key type and key, none when either is missing.
    [[nodiscard]] std::optional<QString> _latest(const QString& key, EntityKeyType type) const;
    // An entity field the query asked for ("name", "label", "type").
    [[nodiscard]] std::optional<QString> field(const QString& key) const
    {
        return _latest(key, EntityKeyType::ENTITY_FIELD);
    }

    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;

private:
    EntityId _entityId;
    LatestValues _latestValues;
    std::map<QString, QList<TsValue>> _timeseries;
    std::map<qint64, ComparisonTsValue> _aggLatest;
};

}  // namespace cloud
