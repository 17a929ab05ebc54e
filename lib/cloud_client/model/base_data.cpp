/*
 * Shared helpers that read ids, objects and string lists from JSON records and name the offending
 * key when a value has the wrong shape.
 */
#include "cloud_client/model/base_data.h"

namespace cloud::record {

using client::Json;
namespace json = client::json;

std::string keyLabel(std::string_view key)
{
    // For tenantId this gives: key "tenantId".
    return "key \"" + std::string(key) + "\"";
}

EntityId readAnyId(const Json& object, std::string_view key)
{
    const Json value = json::read<Json>(object, key);
    // Checked before expectObject so that a null gets its own message.
    if (value.is_null())
        throw client::JsonError(keyLabel(key) + " is null");
    json::expectObject(value, keyLabel(key));
    return EntityId::fromJson(value);
}

std::optional<EntityId> readAnyIdOpt(const Json& object, std::string_view key)
{
    if (!json::hasValue(object, key))
        return std::nullopt;
    return readAnyId(object, key);
}

std::optional<Json> readObjectOpt(const Json& object, std::string_view key)
{
    const auto value = json::readOpt<Json>(object, key);
    if (value)
        json::expectObject(*value, keyLabel(key));
    return value;
}

std::optional<QStringList> readStringListOpt(const Json& object, std::string_view key)
{
    const auto value = json::readOpt<Json>(object, key);
    if (!value)
        return std::nullopt;
    json::expectArray(*value, keyLabel(key));
    QStringList out;
    // The index goes into the label, so a bad second element is reported as: key
    // "propagateRelationTypes"[1].
    for (std::size_t i = 0; i < value->size(); ++i)
        out << json::as<QString>((*value)[i], keyLabel(key) + "[" + std::to_string(i) + "]");
    return out;
}

Json stringList(const QStringList& list)
{
    Json out = Json::array();
    // An empty list gives [], not null.
    for (const auto& s : list)
        out.push_back(client::str(s));
    return out;
}

}  // namespace cloud::record
