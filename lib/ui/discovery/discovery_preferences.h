#pragma once

// The discovery options in the preference store, as truth values written "true" or
// "false". A value that is neither reads as absent.

#include <QString>

#include <optional>

namespace client {

class PreferenceStore;

inline constexpr const char* kAutoDiscoveryKey = "device_discovery.auto_discovery";
inline constexpr const char* kLocalNetworkKey = "device_discovery.start_discovery_local_network";
inline constexpr const char* kWifiHotspotKey = "device_discovery.start_discovery_wifi_hotspot";
inline constexpr const char* kCloudPlatformKey = "device_discovery.start_discovery_cloud_platform";
inline constexpr const char* kNotAskStartScanKey = "device_discovery.not_ask_start_scan";

class DiscoveryPreferences final {
public:
    explicit DiscoveryPreferences(PreferenceStore& store) : _store(store) {}

    [[nodiscard]] std::optional<bool> read(const char* key) const;
    // False when the store could not write it.
    bool write(const char* key, bool value);

    // The stored choices, with their defaults; the cloud choice defaults to whether the
    // user is logged in now.
    [[nodiscard]] bool autoDiscovery() const { return read(kAutoDiscoveryKey).value_or(true); }
    [[nodiscard]] bool localNetwork() const { return read(kLocalNetworkKey).value_or(true); }
    [[nodiscard]] bool wifiHotspot() const { return read(kWifiHotspotKey).value_or(false); }
    [[nodiscard]] bool cloudPlatform(bool loggedIn) const { return read(kCloudPlatformKey).value_or(loggedIn); }
    [[nodiscard]] bool notAskStartScan() const { return read(kNotAskStartScanKey).value_or(false); }

private:
    PreferenceStore& _store;
};

}  // namespace client
