#pragma once

// The keys an entity query asks for or sorts by, and the sort order built on them.

#include "base/json.h"

#include <QList>
#include <QString>

namespace cloud {

enum class EntityKeyType {
    ATTRIBUTE,
    CLIENT_ATTRIBUTE,
    SHARED_ATTRIBUTE,
    SERVER_ATTRIBUTE,
    TIME_SERIES,
    ENTITY_FIELD,
    ALARM_FIELD,
};

// Case-insensitive; JsonError("No element") for an unknown name.
[[nodiscard]] EntityKeyType entityKeyTypeFromString(const QString& text);
[[nodiscard]] QString toShortString(EntityKeyType value);
[[nodiscard]] QString toString(EntityKeyType value);

class EntityKey final {
public:
    EntityKey(EntityKeyType type, QString key) : _type(type), _key(std::move(key)) {}

    [[nodiscard]] EntityKeyType type() const { return _type; }
    [[nodiscard]] const QString& key() const { return _key; }

    [[nodiscard]] client::Json toJson() const;  // {"type", "key"}
    [[nodiscard]] QString toString() const;

private:
    EntityKeyType _type;
    QString _key;
};

[[nodiscard]] client::Json toJson(const QList<EntityKey>& keys);

enum class EntityDataSortOrderDirection { ASC, DESC };

[[nodiscard]] QString toShortString(EntityDataSortOrderDirection value);
[[nodiscard]] QString toString(EntityDataSortOrderDirection value);

class EntityDataSortOrder final {
public:
    EntityDataSortOrder(EntityKey key, EntityDataSortOrderDirection direction = EntityDataSortOrderDirection::ASC)
        : _key(std::move(key)), _direction(direction)
    {
    }

    [[nodiscard]] const EntityKey& key() const { return _key; }
    [[nodiscard]] EntityDataSortOrderDirection direction() const { return _direction; }

    [[nodiscard]] client::Json toJson() const;  // {"key", "direction"}
    [[nodiscard]] QString toString() const;

private:
    EntityKey _key;
    EntityDataSortOrderDirection _direction;
};

}  // namespace cloud
