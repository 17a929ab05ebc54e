/*
 * Reads an OTA package record from JSON, writes it back under the same keys and renders it as
 * text. fromJson fills the package's own fields and leaves the shared record fields to
 * record::readBase; toJson goes the other way round, starting from record::writeBase and adding
 * its keys on top. The checksum algorithm travels by name, through one table that serves both
 * directions.
 */
#include "cloud/model/ota_package_info.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {
// The table holds names without their enumerators, so the pairing rests on position: SHA384 has
// the value 2 and its name stands at index 2. A change of order here or in ChecksumAlgorithm must
// be made in both places.
constexpr std::array<const char*, 7> kChecksumNames{"MD5",   "SHA256",     "SHA384",     "SHA512",
                                                    "CRC32", "MURMUR3_32", "MURMUR3_128"};
}

ChecksumAlgorithm checksumAlgorithmFromString(const QString& text)
{
    return enumFromName<ChecksumAlgorithm>(text, kChecksumNames);
}
QString toShortString(ChecksumAlgorithm value) { return enumName(value, kChecksumNames); }
// For log and display text: SHA256 becomes "ChecksumAlgorithm.SHA256". The JSON takes the short
// form, so this one must not go into toJson.
QString toString(ChecksumAlgorithm value) { return QStringLiteral("ChecksumAlgorithm.") + toShortString(value); }

OtaPackageInfo OtaPackageInfo::fromJson(const Json& map)
{
    json::expectObject(map, "OTA package");
    OtaPackageInfo p;
    p.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    p.deviceProfileId = record::readId<DeviceProfileId>(map, "deviceProfileId");
    p.type = record::readEnum(map, "type", &otaPackageTypeFromString);
    p.title = json::read<QString>(map, "title");
    p.version = json::read<QString>(map, "version");
    p.url = json::readOpt<QString>(map, "url");
    p.hasData = json::readOpt<bool>(map, "hasData");
    p.fileName = json::readOpt<QString>(map, "fileName");
    p.contentType = json::readOpt<QString>(map, "contentType");
    p.checksumAlgorithm = record::readEnumOpt(map, "checksumAlgorithm", &checksumAlgorithmFromString);
    p.checksum = json::readOpt<QString>(map, "checksum");
    p.dataSize = json::readOpt<qint64>(map, "dataSize");
    record::readBase(map, p);
    return p;
}

Json OtaPackageInfo::toJson() const
{
    Json out = record::writeBase(*this);
    record::putWhenSet(out, "tenantId", tenantId);
    out["deviceProfileId"] = deviceProfileId.toJson();
    out["type"] = client::str(toShortString(type));
    out["title"] = client::str(title);
    out["version"] = client::str(version);
    record::putWhenSet(out, "url", url);
    record::putWhenSet(out, "hasData", hasData);
    record::putWhenSet(out, "fileName", fileName);
    record::putWhenSet(out, "contentType", contentType);
    // The JSON carries the algorithm's name, so the enum is turned into text by hand. With no
    // algorithm set the key is left out, which matches the optional read in fromJson.
    if (checksumAlgorithm)
        out["checksumAlgorithm"] = client::str(toShortString(*checksumAlgorithm));
    record::putWhenSet(out, "checksum", checksum);
    record::putWhenSet(out, "dataSize", dataSize);
    return out;
}

QString OtaPackageInfo::toString() const
{
    // Unset fields are added too, unlike in toJson, so the text shows the same keys in the same
    // order for any package.
    return record::baseForm(QStringLiteral("OtaPackageInfo"), *this)
        .add("tenantId", describe(tenantId))
        .add("deviceProfileId", describe(deviceProfileId))
        .add("type", describe(type))
        .add("title", describe(title))
        .add("version", describe(version))
        .add("url", describe(url))
        .add("hasData", describe(hasData))
        .add("fileName", describe(fileName))
        .add("contentType", describe(contentType))
        .add("checksumAlgorithm", describe(checksumAlgorithm))
        .add("checksum", describe(checksum))
        .add("dataSize", describe(dataSize))
        .text();
}

}  // namespace cloud
