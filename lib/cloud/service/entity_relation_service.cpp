/*
 * Finds, saves and deletes relations between two entities. Both searches go through _find and
 * differ only in the end they name, and addEnd writes that end's parameters for searches and
 * deletes alike. The reply is read element by element in readRelations, where the caller's mode
 * decides whether unreadable additional info fails the list or costs only that relation. Ids
 * travel as query parameters here, not as path segments.
 */
#include "cloud/service/entity_relation_service.h"

#include "base/log.h"
#include "cloud/http_utils.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

namespace {

// With `skip`, a relation that reads once its "additionalInfo" is taken away is left
// out; one that still fails then fails the list.
QList<EntityRelation> readRelations(const client::Json& body, UnreadableRelationInfo unreadableInfo)
{
    // A body of another shape fails in either mode, as skipping applies to single relations only.
    client::json::expectArray(body, "relations");
    QList<EntityRelation> out;
    out.reserve(static_cast<qsizetype>(body.size()));
    for (const client::Json& element : body) {
        try {
            out.append(EntityRelation::fromJson(element));
        } catch (const client::JsonError& e) {
            // Rethrows the first error when skipping is off or when there is no additionalInfo to
            // blame.
            if (unreadableInfo == UnreadableRelationInfo::fail || !element.is_object()
                || !element.contains("additionalInfo"))
                throw;
            // The second read runs on a copy without the field, to prove that the field was the
            // only trouble. If it throws too, that error leaves the function and fails the list.
            // With three relations of which one has bad info, the result is two relations and one
            // warning.
            client::Json bare = element;
            bare.erase("additionalInfo");
            const EntityRelation skipped = EntityRelation::fromJson(bare);
            client::warnLog(QStringLiteral("Relation left out, its additionalInfo does not read: ") + skipped.toString()
                            + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    return out;
}

// The end is the name's prefix: "from" gives fromId and fromType, "to" gives toId and toType.
void addEnd(QueryParams& query, const QString& end, const EntityId& entity)
{
    query.emplace_back(end + QStringLiteral("Id"), entity.id());
    query.emplace_back(end + QStringLiteral("Type"), toShortString(entity.entityType()));
}

}  // namespace

QCoro::Task<QList<EntityRelation>> EntityRelationService::findByFrom(EntityId from, QString relationType,
                                                                     std::optional<RelationTypeGroup> relationTypeGroup,
                                                                     UnreadableRelationInfo unreadableInfo)
{
    // Not a coroutine itself: the arguments move into _find, whose frame keeps them until the
    // reply is there.
    return _find(QStringLiteral("from"), std::move(from), std::move(relationType), relationTypeGroup, unreadableInfo);
}

QCoro::Task<QList<EntityRelation>> EntityRelationService::findByTo(EntityId to, QString relationType,
                                                                   std::optional<RelationTypeGroup> relationTypeGroup,
                                                                   UnreadableRelationInfo unreadableInfo)
{
    return _find(QStringLiteral("to"), std::move(to), std::move(relationType), relationTypeGroup, unreadableInfo);
}

QCoro::Task<QList<EntityRelation>> EntityRelationService::_find(QString end, EntityId entity, QString relationType,
                                                                std::optional<RelationTypeGroup> relationTypeGroup,
                                                                UnreadableRelationInfo unreadableInfo)
{
    QueryParams query;
    addEnd(query, end, entity);
    query.emplace_back(QStringLiteral("relationType"), relationType);
    // Without a group the parameter is left out altogether, not sent empty.
    if (relationTypeGroup)
        query.emplace_back(QStringLiteral("relationTypeGroup"), toShortString(*relationTypeGroup));
    const HttpReply reply = co_await _client.get(QStringLiteral("/api/relations"),
                                                 defaultHttpOptionsFromConfig(std::nullopt), std::move(query));
    // readReply calls its reader with the body alone, so the lambda carries the mode along.
    co_return readReply(reply, [unreadableInfo](const client::Json& body) { return readRelations(body, unreadableInfo); });
}

QCoro::Task<> EntityRelationService::saveRelation(EntityRelation relation)
{
    // The reply's body is not read; a failed request reaches the caller as the exception of the
    // awaited post.
    co_await _client.post(QStringLiteral("/api/relation"), relation.toJson(), QueryParams(),
                          defaultHttpOptionsFromConfig(std::nullopt));
}

QCoro::Task<> EntityRelationService::deleteRelation(EntityId from, QString relationType, EntityId to)
{
    // Names both ends and the type, but no relation type group.
    QueryParams query;
    addEnd(query, QStringLiteral("from"), from);
    query.emplace_back(QStringLiteral("relationType"), relationType);
    addEnd(query, QStringLiteral("to"), to);
    co_await _client.deleteRequest(QStringLiteral("/api/relation"), defaultHttpOptionsFromConfig(std::nullopt),
                                   std::move(query));
}

}  // namespace cloud
