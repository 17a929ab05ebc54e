/*
 * Converts the platform's device record between JSON, its struct and text. fromJson reads the
 * device's own keys and then the shared record fields; toJson begins with the shared fields and
 * adds the rest. Optional ids and the label vanish from the JSON when unset, while name, type,
 * deviceProfileId and deviceData are written in any case.
 */
#include "cloud/model/platform_device.h"

#include "cloud/model/describe.h"

namespace cloud {

using client::Json;
namespace json = client::json;

// The parameters carry the names of the members: inside the parentheses std::move(name) means the
// parameter. Fields not given here keep their defaults, so the optional ones start unset.
PlatformDevice::PlatformDevice(QString name, QString type, DeviceProfileId deviceProfileId)
    : name(std::move(name)), type(std::move(type)), deviceProfileId(std::move(deviceProfileId))
{
}

PlatformDevice PlatformDevice::fromJson(const Json& map)
{
    json::expectObject(map, "device");
    PlatformDevice d;
    d.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    d.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    d.name = json::read<QString>(map, "name");
    d.type = json::read<QString>(map, "type");
    d.label = json::readOpt<QString>(map, "label");
    // Read without the Opt form although the field is optional: a device built by the default
    // constructor has no profile yet, but one from the platform must name it.
    d.deviceProfileId = record::readId<DeviceProfileId>(map, "deviceProfileId");
    d.firmwareId = record::readIdOpt<OtaPackageId>(map, "firmwareId");
    d.softwareId = record::readIdOpt<OtaPackageId>(map, "softwareId");
    // The test has to come before map.at, which throws on a missing key. Without a value the
    // default DeviceData stays.
    if (json::hasValue(map, "deviceData"))
        d.deviceData = DeviceData::fromJson(map.at("deviceData"));
    d.externalId = record::readIdOpt<DeviceId>(map, "externalId");
    record::readBase(map, d);
    return d;
}

Json PlatformDevice::toJson() const
{
    Json out = record::writeBase(*this);
    record::putWhenSet(out, "tenantId", tenantId);
    record::putWhenSet(out, "customerId", customerId);
    out["name"] = client::str(name);
    out["type"] = client::str(type);
    record::putWhenSet(out, "label", label);
    // Unlike the optional keys around it, this one is kept in the JSON as null when the id is
    // unset.
    record::putOrNull(out, "deviceProfileId", deviceProfileId);
    record::putWhenSet(out, "firmwareId", firmwareId);
    record::putWhenSet(out, "softwareId", softwareId);
    // Written even when the JSON that was read had no deviceData, so reading and writing back can
    // add the key.
    out["deviceData"] = deviceData.toJson();
    record::putWhenSet(out, "externalId", externalId);
    return out;
}

QString PlatformDevice::toString() const
{
    return record::baseForm(QStringLiteral("PlatformDevice"), *this)
        .add("tenantId", describe(tenantId))
        .add("customerId", describe(customerId))
        .add("name", describe(name))
        .add("type", describe(type))
        .add("label", describe(label))
        .add("deviceProfileId", describe(deviceProfileId))
        .add("firmwareId", describe(firmwareId))
        .add("softwareId", describe(softwareId))
        .add("deviceData", describe(deviceData))
        .add("externalId", describe(externalId))
        .text();
}

}  // namespace cloud
