/*
 * Reads and writes entity ids and builds the error for an id of the wrong type. Both fromJson
 * functions end in fromTypeAndUuid, which stores the id text without checking that it is a UUID.
 */
#include "cloud/model/entity_id.h"

namespace cloud {

using client::Json;
namespace json = client::json;

Json HasUuid::toJson() const
{
    Json out = Json::object();
    out["id"] = client::str(_id);
    return out;
}

// Checks "id" first, so an object lacking both keys fails with "Missing id!", while
// EntityId::fromJson would report the combined message.
EntityId HasUuid::fromJson(const Json& map)
{
    json::expectObject(map, "id object");
    if (!json::has(map, "id"))
        throw client::JsonError("Missing id!");
    if (!json::has(map, "entityType"))
        throw client::JsonError("Missing entityType or id!");
    return EntityId::fromJson(map);
}

Json EntityId::toJson() const
{
    Json out = HasUuid::toJson();
    out["entityType"] = client::str(toShortString(_entityType));
    return out;
}

// The class name comes from the stored type, so a plain EntityId of type ASSET also prints as
// "AssetId {id: ...}".
QString EntityId::toString() const
{
    return entityIdClassName(_entityType) + QStringLiteral(" {id: ") + id() + QLatin1Char('}');
}

EntityId EntityId::fromJson(const Json& map)
{
    json::expectObject(map, "id object");
    if (!json::has(map, "entityType") || !json::has(map, "id"))
        throw client::JsonError("Missing entityType or id!");
    const QString typeText = json::as<QString>(map.at("entityType"), json::keyLabel("entityType"));
    const QString uuid = json::as<QString>(map.at("id"), json::keyLabel("id"));
    return fromTypeAndUuid(entityTypeFromString(typeText), uuid);
}

// Public way to build an id whose type is known only at run time, since the constructor is
// protected.
EntityId EntityId::fromTypeAndUuid(EntityType type, QString id)
{
    return EntityId(type, std::move(id));
}

// Must not return: TypedEntityId::from relies on the throw to keep a mismatched id from being
// converted.
void failWrongIdType(std::string_view label, EntityType expected, EntityType got)
{
    throw client::JsonError(std::string(label) + ": expected " + client::str(entityIdClassName(expected)) + ", got "
                            + client::str(entityIdClassName(got)));
}

}  // namespace cloud
