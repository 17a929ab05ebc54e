/*
 * Converts an asset to and from JSON and into a diagnostic line, always handling the same set of
 * fields. A new field therefore has to be added to fromJson, toJson and toString together. Unset
 * optional fields are left out of the JSON but still appear in the text, as null.
 */
#include "cloud/model/asset.h"

#include "cloud/model/describe.h"

namespace cloud {

using client::Json;
namespace json = client::json;

Asset::Asset(QString name, QString type, std::optional<QString> label)
    : name(std::move(name)), type(std::move(type)), label(std::move(label))
{
}

Asset Asset::fromJson(const Json& map)
{
    json::expectObject(map, "asset");
    Asset a;
    // The strict reader is used although the field is optional. An asset built locally may lack a
    // tenant, and toJson then omits the key, but that JSON cannot be read back here.
    a.tenantId = record::readId<TenantId>(map, "tenantId");
    a.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    a.name = json::read<QString>(map, "name");
    a.type = json::read<QString>(map, "type");
    a.label = json::readOpt<QString>(map, "label");
    a.assetProfileId = record::readIdOpt<AssetProfileId>(map, "assetProfileId");
    a.externalId = record::readIdOpt<AssetId>(map, "externalId");
    record::readBase(map, a);
    return a;
}

Json Asset::toJson() const
{
    Json out = record::writeBase(*this);
    record::putWhenSet(out, "tenantId", tenantId);
    record::putWhenSet(out, "customerId", customerId);
    // Name and type are written even when empty, because fromJson requires both keys.
    out["name"] = client::str(name);
    out["type"] = client::str(type);
    record::putWhenSet(out, "label", label);
    record::putWhenSet(out, "assetProfileId", assetProfileId);
    record::putWhenSet(out, "externalId", externalId);
    return out;
}

QString Asset::toString() const
{
    return record::baseForm(QStringLiteral("Asset"), *this)
        .add("tenantId", describe(tenantId))
        .add("customerId", describe(customerId))
        .add("name", describe(name))
        .add("type", describe(type))
        .add("label", describe(label))
        .add("assetProfileId", describe(assetProfileId))
        .add("externalId", describe(externalId))
        .text();
}

}  // namespace cloud
