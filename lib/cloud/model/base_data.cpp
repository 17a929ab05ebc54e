/*
 * Holds the record helpers that need no template: reading ids of any entity type, and lists of
 * texts in both directions.
 */
#include "cloud/model/base_data.h"

namespace cloud::record {

using client::Json;
namespace json = client::json;

EntityId readAnyId(const Json& object, std::string_view key)
{
    return EntityId::fromJson(json::readObject(object, key));
}

std::optional<EntityId> readAnyIdOpt(const Json& object, std::string_view key)
{
    if (!json::hasValue(object, key))
        return std::nullopt;
    return readAnyId(object, key);
}

std::optional<QStringList> readStringListOpt(const Json& object, std::string_view key)
{
    const Json* value = json::readArrayOpt(object, key);
    if (!value)
        return std::nullopt;
    QStringList out;
    // The index goes into the label so that a failure points at the element; the third one is
    // marked "[2]".
    for (std::size_t i = 0; i < value->size(); ++i)
        out << json::as<QString>((*value)[i], json::keyLabel(key) + "[" + std::to_string(i) + "]");
    return out;
}

Json stringList(const QStringList& list)
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const auto& s : list)
        out.push_back(client::str(s));
    return out;
}

}  // namespace cloud::record
