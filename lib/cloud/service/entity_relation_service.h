#pragma once

// Relations between platform entities. Holds only the client, which outlives it.

#include "cloud/model/entity_id.h"
#include "cloud/model/entity_relation.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

class ThingsboardClient;

class EntityRelationService final {
public:
    explicit EntityRelationService(ThingsboardClient& client) : _client(client) {}

    // Relations of that type starting at `from`, in the reply's order.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> findByFrom(
        EntityId from, QString relationType, std::optional<RelationTypeGroup> relationTypeGroup = std::nullopt);
    // Relations of that type ending at `to`.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> findByTo(
        EntityId to, QString relationType, std::optional<RelationTypeGroup> relationTypeGroup = std::nullopt);
    [[nodiscard]] QCoro::Task<> saveRelation(EntityRelation relation);
    [[nodiscard]] QCoro::Task<> deleteRelation(EntityId from, QString relationType, EntityId to);

private:
    // "fromId"/"toId", "fromType"/"toType", "relationType", then the group when given.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> _find(QString end, EntityId entity, QString relationType,
                                                           std::optional<RelationTypeGroup> relationTypeGroup);

    ThingsboardClient& _client;
};

}  // namespace cloud
