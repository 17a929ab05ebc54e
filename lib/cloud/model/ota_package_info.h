/*
 * Holds a package as plain public fields, with conversions from and to JSON and to text. Keys that
 * may be missing from a reply are std::optional here, and toJson leaves them out again when unset.
 */
#pragma once

// One firmware or software package of a device profile.

#include "cloud/model/base_data.h"

namespace cloud {

// The order is tied to kChecksumNames in the .cpp file; a new enumerator needs its name at the
// same position there.
enum class ChecksumAlgorithm { MD5, SHA256, SHA384, SHA512, CRC32, MURMUR3_32, MURMUR3_128 };

[[nodiscard]] ChecksumAlgorithm checksumAlgorithmFromString(const QString& text);
[[nodiscard]] QString toShortString(ChecksumAlgorithm value);
[[nodiscard]] QString toString(ChecksumAlgorithm value);

struct OtaPackageInfo final : AdditionalInfoBased<OtaPackageId> {
    std::optional<TenantId> tenantId;
    // Placeholder until fromJson or the caller sets the real id.
    DeviceProfileId deviceProfileId{QString()};
    OtaPackageType type = OtaPackageType::FIRMWARE;
    QString title;
    QString version;
    std::optional<QString> url;
    std::optional<bool> hasData;
    std::optional<QString> fileName;
    std::optional<QString> contentType;
    std::optional<ChecksumAlgorithm> checksumAlgorithm;
    std::optional<QString> checksum;
    std::optional<qint64> dataSize;  // bytes

    [[nodiscard]] static OtaPackageInfo fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
