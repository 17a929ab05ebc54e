/*
 * Declares the filter hierarchy that queries hold through a pointer to the abstract base. Each
 * concrete class takes its values in the constructor, reports a fixed type from getType() and
 * overrides toJson() and toString(). The JSON tag is derived from getType(), so a class states its
 * type in one place only. To add a filter, derive from the base, return its enumerator and build
 * the JSON on typed().
 */
#pragma once

// Which entities a query looks at. Filters are immutable and shared by the queries
// that hold them.

#include "base/json.h"
#include "cloud/model/entity_id.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {

// The name tables in the source file follow this order. Inserting or moving a value means changing
// both tables at the same position, otherwise later types go out under the wrong name.
enum class EntityFilterType {
    SINGLE_ENTITY,
    ENTITY_LIST,
    ENTITY_NAME,
    ENTITY_TYPE,
    ASSET_TYPE,
    DEVICE_TYPE,
    ENTITY_VIEW_TYPE,
    EDGE_TYPE,
    RELATIONS_QUERY,
    ASSET_SEARCH_QUERY,
    DEVICE_SEARCH_QUERY,
    ENTITY_VIEW_SEARCH_QUERY,
    EDGE_SEARCH_QUERY,
    API_USAGE_STATE,
    ENTITY_GROUP,
    ENTITY_GROUP_LIST,
    ENTITY_GROUP_NAME,
    ENTITIES_BY_GROUP_NAME,
    STATE_ENTITY_OWNER,
};

// The filter's "type" on the wire: "singleEntity", "assetType", …
[[nodiscard]] QString toJsonName(EntityFilterType value);
[[nodiscard]] QString toString(EntityFilterType value);

// The name table for this enum must grow with it.
enum class EntitySearchDirection { FROM };

[[nodiscard]] QString toShortString(EntitySearchDirection value);
[[nodiscard]] QString toString(EntitySearchDirection value);

// Abstract base without data. Its methods are const, and the queries keep it as a pointer to
// const, so one filter can serve several queries.
class EntityFilter {
public:
    // Lets a filter be destroyed through a base pointer, whichever class it is.
    virtual ~EntityFilter() = default;

    // Decides the "type" written by typed(), so it must return the enumerator that belongs to the
    // class.
    [[nodiscard]] virtual EntityFilterType getType() const = 0;
    // Starts with "type", then the filter's own keys.
    [[nodiscard]] virtual client::Json toJson() const = 0;
    [[nodiscard]] virtual QString toString() const = 0;

protected:
    // Object holding just "type"; protected because it is only the first step of a derived
    // toJson().
    [[nodiscard]] client::Json typed() const;
};

// Selects by a list of asset types with an optional name filter. The constructor takes the types
// first because the name may be omitted, while the JSON has the name first.
class AssetTypeFilter final : public EntityFilter {
public:
    explicit AssetTypeFilter(QStringList assetTypes, std::optional<QString> assetNameFilter = std::nullopt)
        : _assetNameFilter(std::move(assetNameFilter)), _assetTypes(std::move(assetTypes))
    {
    }

    [[nodiscard]] EntityFilterType getType() const override { return EntityFilterType::ASSET_TYPE; }
    [[nodiscard]] client::Json toJson() const override;  // "assetNameFilter" when set, "assetTypes"
    [[nodiscard]] QString toString() const override;

private:
    // Unset and empty differ: only an unset value drops the key from the JSON.
    std::optional<QString> _assetNameFilter;
    QStringList _assetTypes;
};

class DeviceTypeFilter final : public EntityFilter {
public:
    explicit DeviceTypeFilter(QStringList deviceTypes) : _deviceTypes(std::move(deviceTypes)) {}

    [[nodiscard]] EntityFilterType getType() const override { return EntityFilterType::DEVICE_TYPE; }
    [[nodiscard]] client::Json toJson() const override;  // "deviceTypes"
    [[nodiscard]] QString toString() const override;

private:
    QStringList _deviceTypes;
};

// Both values are required, and the name text is written even when empty.
class EntityNameFilter final : public EntityFilter {
public:
    EntityNameFilter(EntityType entityType, QString entityNameFilter)
        : _entityType(entityType), _entityNameFilter(std::move(entityNameFilter))
    {
    }

    [[nodiscard]] EntityFilterType getType() const override { return EntityFilterType::ENTITY_NAME; }
    [[nodiscard]] client::Json toJson() const override;  // "entityType", "entityNameFilter"
    [[nodiscard]] QString toString() const override;

private:
    EntityType _entityType;
    QString _entityNameFilter;
};

// Carries a single entity type, unlike the asset and device type filters above, which carry lists
// of type names.
class EntityTypeFilter final : public EntityFilter {
public:
    explicit EntityTypeFilter(EntityType entityType) : _entityType(entityType) {}

    [[nodiscard]] EntityFilterType getType() const override { return EntityFilterType::ENTITY_TYPE; }
    [[nodiscard]] client::Json toJson() const override;  // "entityType"
    [[nodiscard]] QString toString() const override;

private:
    EntityType _entityType;
};

// Starts from one root entity and describes how to follow its relations. By default it goes one
// level in the FROM direction.
class RelationsQueryFilter final : public EntityFilter {
public:
    RelationsQueryFilter(EntityId rootEntity, EntitySearchDirection direction = EntitySearchDirection::FROM,
                         int maxLevel = 1, bool fetchLastLevelOnly = false)
        : _rootEntity(std::move(rootEntity)), _direction(direction), _maxLevel(maxLevel),
          _fetchLastLevelOnly(fetchLastLevelOnly)
    {
    }

    [[nodiscard]] EntityFilterType getType() const override { return EntityFilterType::RELATIONS_QUERY; }
    // "rootEntity", "direction", "maxLevel", "fetchLastLevelOnly"
    [[nodiscard]] client::Json toJson() const override;
    [[nodiscard]] QString toString() const override;

private:
    // Held as a plain EntityId, so any typed id can be passed in; the entity type is stored in
    // that base and is not lost in the copy.
    EntityId _rootEntity;
    EntitySearchDirection _direction;
    // Passed on unchanged, with no range check here.
    int _maxLevel;
    bool _fetchLastLevelOnly;
};

}  // namespace cloud
