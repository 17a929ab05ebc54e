#pragma once

// The instrument's whole cloud configuration as it reports it, and the body of a write.

#include "instrument/rpc/cloud_connection/cloud_connection_config.h"
#include "instrument/rpc/cloud_connection/cloud_connection_status.h"

#include <optional>

namespace client {

struct CloudConnectionSettingsModel {
    CloudConnectionConfig cloud1;
    CloudConnectionConfig cloud2;
    std::optional<CloudConnectionStatus> cloudConnectStatus;

    bool operator==(const CloudConnectionSettingsModel&) const = default;

    // Replaces either link; the link state read with the configuration stays.
    struct Changes {
        std::optional<CloudConnectionConfig> cloud1;
        std::optional<CloudConnectionConfig> cloud2;
    };
    [[nodiscard]] CloudConnectionSettingsModel copyWith(const Changes& changes) const;

    // Both links at their defaults, no status: what a form shows when reading fails.
    [[nodiscard]] static CloudConnectionSettingsModel defaults(const QString& defaultHost);
    [[nodiscard]] static CloudConnectionSettingsModel fromJson(const Json& json, const QString& defaultHost);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// Always both links, each complete.
struct CloudConnectionSettingsUpdate {
    CloudConnectionConfig cloud1;
    CloudConnectionConfig cloud2;

    [[nodiscard]] Json toJson() const;
};

[[nodiscard]] size_t qHash(const CloudConnectionSettingsModel& v, size_t seed = 0);

}  // namespace client
