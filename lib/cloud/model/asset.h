#pragma once

// A platform asset (projects and monitoring points are assets of their own types).

#include "cloud/model/base_data.h"

namespace cloud {

struct Asset final : AdditionalInfoBased<AssetId> {
    Asset() = default;
    Asset(QString name, QString type, std::optional<QString> label = std::nullopt);

    std::optional<TenantId> tenantId;  // required on reading
    std::optional<CustomerId> customerId;
    QString name;
    QString type;
    std::optional<QString> label;
    std::optional<AssetProfileId> assetProfileId;
    std::optional<AssetId> externalId;

    [[nodiscard]] static Asset fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
