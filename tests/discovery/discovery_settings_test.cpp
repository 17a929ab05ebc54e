// The settings rows the discovery sources read.

#include "base/network_settings.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

namespace {

// Checks the discovery settings through a temporary preferences store: defaults, a save and load
// of changed values, then stored values that cannot be used.
TEST(DiscoverySettingsTest, DefaultsRoundTripAndUnreadableValues)
{
    const client::NetworkSettings defaults;
    EXPECT_EQ(defaults.mdnsListenPort, 5353);
    EXPECT_TRUE(defaults.mdnsInterfaces.isEmpty());
    EXPECT_EQ(defaults.mdnsLookupWindowMs, 5000);
    EXPECT_EQ(defaults.discoveryProbeTimeoutMs, 5000);

    support::TempPreferences prefs;
    auto& file = prefs.store->settings();
    client::NetworkSettings local;
    local.mdnsListenPort = 0;  // any free port
    local.mdnsInterfaces = {QStringLiteral("eth0"), QStringLiteral("wlan0")};
    local.mdnsLookupWindowMs = 250;
    local.discoveryProbeTimeoutMs = 750;
    local.save(file);
    EXPECT_EQ(client::NetworkSettings::load(file), local);

    // Saving over the changed values shows that defaults are written out too; the interface list
    // must return to empty.
    defaults.save(file);
    EXPECT_EQ(client::NetworkSettings::load(file), defaults);

    // 70000 exceeds the largest port, 65535, a window of 0 is refused and "soon" is no number, so
    // each falls back to its default.
    file.setValue(QStringLiteral("network/mdnsListenPort"), 70000);
    file.setValue(QStringLiteral("network/mdnsLookupWindowMs"), 0);
    file.setValue(QStringLiteral("network/discoveryProbeTimeoutMs"), QStringLiteral("soon"));
    // The blank entry is dropped and " eth1 " is trimmed.
    file.setValue(QStringLiteral("network/mdnsInterfaces"), QStringList{QStringLiteral(" "), QStringLiteral(" eth1 ")});
    client::NetworkSettings expected;
    expected.mdnsInterfaces = {QStringLiteral("eth1")};
    EXPECT_EQ(client::NetworkSettings::load(file), expected);
}

}  // namespace
