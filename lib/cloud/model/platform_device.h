#pragma once

// The platform's device record (not the saved instrument of the local store).

#include "cloud/model/base_data.h"
#include "cloud/model/device_data.h"

namespace cloud {

struct PlatformDevice final : AdditionalInfoBased<DeviceId> {
    PlatformDevice() = default;
    PlatformDevice(QString name, QString type, DeviceProfileId deviceProfileId);

    std::optional<TenantId> tenantId;
    std::optional<CustomerId> customerId;
    QString name;
    QString type;  // the instrument model
    std::optional<QString> label;
    std::optional<DeviceProfileId> deviceProfileId;  // required on reading
    std::optional<OtaPackageId> firmwareId;
    std::optional<OtaPackageId> softwareId;
    DeviceData deviceData;
    std::optional<DeviceId> externalId;

    [[nodiscard]] static PlatformDevice fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
