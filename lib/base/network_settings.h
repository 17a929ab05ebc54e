#pragma once

// The one settings record for every fixed outside address and network time-out.
// Read from the preference file's "network/" group; tests build one pointing at
// loopback fakes, or with a source switched off. Shared as SharedNetworkSettings.

#include "base/shared_settings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>

class QSettings;

namespace client {

struct NetworkSettings {
    QString hotspotHost = QStringLiteral("192.168.6.1");
    quint16 hotspotPort = 9999;
    bool hotspotProbeEnabled = true;
    // The instrument's data port, which the native library's sync fetches from.
    quint16 syncPort = 9999;

    QUrl platformBaseUrl = QUrl(QStringLiteral("https://cloud.quorvane.com"));

    // Where multicast DNS queries go. A unicast address there reaches that one
    // responder only (the tests' loopback fake) and joins no group.
    QHostAddress mdnsGroup = QHostAddress(QStringLiteral("224.0.0.251"));
    quint16 mdnsPort = 5353;
    bool mdnsEnabled = true;
    // The port the mDNS client listens on; 0 for one the system picks, which a
    // responder answers directly.
    quint16 mdnsListenPort = 5353;
    // Interface names the group is joined on; empty for every interface with an IPv4
    // address that is neither loopback nor link-local.
    QStringList mdnsInterfaces;
    // How long one mDNS lookup collects answers.
    int mdnsLookupWindowMs = 5000;
    // One hotspot probe, or one instrument asked for its id after an mDNS answer; kept
    // below the 8 s probe period so a silent address never makes a tick skip.
    int discoveryProbeTimeoutMs = 5000;

    // The maker's two MQTT brokers. The client never connects to them; it only writes
    // them into an instrument's cloud-link configuration.
    QString newPlatformBrokerHost = QStringLiteral("mqtt.quorvane.com");
    quint16 newPlatformBrokerPort = 1883;
    QString oldPlatformBrokerHost = QStringLiteral("mqtt-legacy.quorvane.com");
    quint16 oldPlatformBrokerPort = 1885;

    int cloudRequestTimeoutMs = 30000;
    int instrumentRequestTimeoutMs = 15000;
    int connectTimeoutMs = 15000;
    // How long a firmware update may go without a new state or progress report
    // before the firmware page calls it stuck.
    int otaStallTimeoutMs = 10 * 60 * 1000;

    bool operator==(const NetworkSettings&) const = default;

    // The keys under "network/", one row each.
    [[nodiscard]] static const SettingTable<NetworkSettings>& keys();

    // Missing keys keep the defaults above; unreadable values too.
    [[nodiscard]] static NetworkSettings load(const QSettings& settings);
    void save(QSettings& settings) const;
};

using SharedNetworkSettings = SharedSettings<NetworkSettings>;

}  // namespace client
