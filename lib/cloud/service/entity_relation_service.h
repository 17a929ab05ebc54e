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

// What a list read does with a relation whose "additionalInfo" does not read (a text
// that is no JSON object): fail the whole list, or leave that relation out with a
// warning line. A relation broken otherwise fails the list either way.
enum class UnreadableRelationInfo { fail, skip };

class EntityRelationService final {
public:
    explicit EntityRelationService(ThingsboardClient& client) : _client(client) {}

    // Relations of that type starting at `from`, in the reply's order.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> findByFrom(
        EntityId from, QString relationType, std::optional<RelationTypeGroup> relationTypeGroup = std::nullopt,
        UnreadableRelationInfo unreadableInfo = UnreadableRelationInfo::fail);
    // Relations of that type ending at `to`.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> findByTo(
        EntityId to, QString relationType, std::optional<RelationTypeGroup> relationTypeGroup = std::nullopt,
        UnreadableRelationInfo unreadableInfo = UnreadableRelationInfo::fail);
    [[nodiscard]] QCoro::Task<> saveRelation(EntityRelation relation);
    [[nodiscard]] QCoro::Task<> deleteRelation(EntityId from, QString relationType, EntityId to);

private:
    // "fromId"/"toId", "fromType"/"toType", "relationType", then the group when given.
    [[nodiscard]] QCoro::Task<QList<EntityRelation>> _find(QString end, EntityId entity, QString relationType,
                                                           std::optional<RelationTypeGroup> relationTypeGroup,
                                                           UnreadableRelationInfo unreadableInfo);

    ThingsboardClient& _client;
};

}  // namespace cloud
