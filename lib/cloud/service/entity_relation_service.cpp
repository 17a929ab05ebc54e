#include "cloud/service/entity_relation_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

namespace {

QList<EntityRelation> readRelations(const client::Json& body)
{
    client::json::expectArray(body, "relations");
    QList<EntityRelation> out;
    out.reserve(static_cast<qsizetype>(body.size()));
    for (const client::Json& element : body)
        out.append(EntityRelation::fromJson(element));
    return out;
}

void addEnd(QueryParams& query, const QString& end, const EntityId& entity)
{
    query.emplace_back(end + QStringLiteral("Id"), entity.id());
    query.emplace_back(end + QStringLiteral("Type"), toShortString(entity.entityType()));
}

}  // namespace

QCoro::Task<QList<EntityRelation>> EntityRelationService::findByFrom(EntityId from, QString relationType,
                                                                     std::optional<RelationTypeGroup> relationTypeGroup)
{
    return _find(QStringLiteral("from"), std::move(from), std::move(relationType), relationTypeGroup);
}

QCoro::Task<QList<EntityRelation>> EntityRelationService::findByTo(EntityId to, QString relationType,
                                                                   std::optional<RelationTypeGroup> relationTypeGroup)
{
    return _find(QStringLiteral("to"), std::move(to), std::move(relationType), relationTypeGroup);
}

QCoro::Task<QList<EntityRelation>> EntityRelationService::_find(QString end, EntityId entity, QString relationType,
                                                                std::optional<RelationTypeGroup> relationTypeGroup)
{
    QueryParams query;
    addEnd(query, end, entity);
    query.emplace_back(QStringLiteral("relationType"), relationType);
    if (relationTypeGroup)
        query.emplace_back(QStringLiteral("relationTypeGroup"), toShortString(*relationTypeGroup));
    const HttpReply reply = co_await _client.get(QStringLiteral("/api/relations"),
                                                 defaultHttpOptionsFromConfig(std::nullopt), std::move(query));
    co_return readReply(reply, &readRelations);
}

QCoro::Task<> EntityRelationService::saveRelation(EntityRelation relation)
{
    co_await _client.post(QStringLiteral("/api/relation"), relation.toJson(), QueryParams(),
                          defaultHttpOptionsFromConfig(std::nullopt));
}

QCoro::Task<> EntityRelationService::deleteRelation(EntityId from, QString relationType, EntityId to)
{
    QueryParams query;
    addEnd(query, QStringLiteral("from"), from);
    query.emplace_back(QStringLiteral("relationType"), relationType);
    addEnd(query, QStringLiteral("to"), to);
    co_await _client.deleteRequest(QStringLiteral("/api/relation"), defaultHttpOptionsFromConfig(std::nullopt),
                                   std::move(query));
}

}  // namespace cloud
