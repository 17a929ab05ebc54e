/*
 * Names the filter types and writes each filter as JSON or text. Every toJson here starts from
 * typed(), which asks the virtual getType() for the filter's type and looks up its JSON name, and
 * then adds the fields of its own class. The name tables run parallel to the enums in the header,
 * so the two must be changed together.
 */
#include "cloud/model/entity_filter.h"

#include "cloud/model/base_data.h"
#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;

namespace {

// Upper-case names for the text form, in the order of the EntityFilterType enumerators. The order
// must match, for example ASSET_TYPE is the fifth enumerator and the fifth entry. A forgotten
// entry still compiles, leaving a null pointer at the end of the array.
constexpr std::array<const char*, 19> kFilterTypeNames{
    "SINGLE_ENTITY",       "ENTITY_LIST",         "ENTITY_NAME",        "ENTITY_TYPE",
    "ASSET_TYPE",          "DEVICE_TYPE",         "ENTITY_VIEW_TYPE",   "EDGE_TYPE",
    "RELATIONS_QUERY",     "ASSET_SEARCH_QUERY",  "DEVICE_SEARCH_QUERY", "ENTITY_VIEW_SEARCH_QUERY",
    "EDGE_SEARCH_QUERY",   "API_USAGE_STATE",     "ENTITY_GROUP",       "ENTITY_GROUP_LIST",
    "ENTITY_GROUP_NAME",   "ENTITIES_BY_GROUP_NAME", "STATE_ENTITY_OWNER"};

// Names for the "type" key, in the same order as the table above; here ASSET_TYPE gives
// "assetType".
constexpr std::array<const char*, 19> kFilterJsonNames{
    "singleEntity",        "entityList",          "entityName",         "entityType",
    "assetType",           "deviceType",          "entityViewType",     "edgeType",
    "relationsQuery",      "assetSearchQuery",    "deviceSearchQuery",  "entityViewSearchQuery",
    "edgeSearchQuery",     "apiUsageState",       "entityGroup",        "entityGroupList",
    "entityGroupName",     "entitiesByGroupName", "stateEntityOwner"};

// One entry per EntitySearchDirection value, so a new direction needs a name here and a larger
// array size.
constexpr std::array<const char*, 1> kDirectionNames{"FROM"};

}  // namespace

QString toJsonName(EntityFilterType value) { return enumName(value, kFilterJsonNames); }
QString toString(EntityFilterType value) { return QStringLiteral("EntityFilterType.") + enumName(value, kFilterTypeNames); }

// The bare name goes into JSON as "FROM"; the text form below puts the enum name in front,
// "EntitySearchDirection.FROM".
QString toShortString(EntitySearchDirection value) { return enumName(value, kDirectionNames); }
QString toString(EntitySearchDirection value) { return QStringLiteral("EntitySearchDirection.") + toShortString(value); }

// Common start of a filter object. For a DeviceTypeFilter it returns {"type": "deviceType"}, and
// the caller then adds "deviceTypes".
Json EntityFilter::typed() const
{
    Json out = Json::object();
    out["type"] = client::str(toJsonName(getType()));
    return out;
}

Json AssetTypeFilter::toJson() const
{
    Json out = typed();
    // Without a name filter the key is left out altogether; one that is set but empty is sent as
    // "".
    if (_assetNameFilter)
        out["assetNameFilter"] = client::str(*_assetNameFilter);
    out["assetTypes"] = record::stringList(_assetTypes);
    return out;
}

QString AssetTypeFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("AssetTypeFilter"))
        .add("assetNameFilter", describe(_assetNameFilter))
        .add("assetTypes", describe(_assetTypes))
        .text();
}

Json DeviceTypeFilter::toJson() const
{
    Json out = typed();
    out["deviceTypes"] = record::stringList(_deviceTypes);
    return out;
}

QString DeviceTypeFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("DeviceTypeFilter")).add("deviceTypes", describe(_deviceTypes)).text();
}

Json EntityNameFilter::toJson() const
{
    Json out = typed();
    // Short type name, the same form EntityId::toJson uses for its "entityType".
    out["entityType"] = client::str(toShortString(_entityType));
    out["entityNameFilter"] = client::str(_entityNameFilter);
    return out;
}

QString EntityNameFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("EntityNameFilter"))
        .add("entityType", describe(_entityType))
        .add("entityNameFilter", describe(_entityNameFilter))
        .text();
}

Json EntityTypeFilter::toJson() const
{
    Json out = typed();
    out["entityType"] = client::str(toShortString(_entityType));
    return out;
}

QString EntityTypeFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("EntityTypeFilter")).add("entityType", describe(_entityType)).text();
}

// With the constructor defaults this gives "direction": "FROM", "maxLevel": 1 and
// "fetchLastLevelOnly": false; these are written out rather than omitted. "rootEntity" is a nested
// object with "id" and "entityType".
Json RelationsQueryFilter::toJson() const
{
    Json out = typed();
    out["rootEntity"] = _rootEntity.toJson();
    out["direction"] = client::str(toShortString(_direction));
    out["maxLevel"] = _maxLevel;
    out["fetchLastLevelOnly"] = _fetchLastLevelOnly;
    return out;
}

QString RelationsQueryFilter::toString() const
{
    return client::TextForm::braced(QStringLiteral("RelationsQueryFilter"))
        .add("rootEntity", describe(_rootEntity))
        .add("direction", describe(_direction))
        .add("maxLevel", describe(qint64(_maxLevel)))
        .add("fetchLastLevelOnly", describe(_fetchLastLevelOnly))
        .text();
}

}  // namespace cloud
