#pragma once

// The one settings record for every fixed outside address and network time-out.
// Read from the preference file's "network/" group; tests build one pointing at
// loopback fakes, or with a source switched off. Shared as SharedNetworkSettings.

#include "client/common/shared_settings.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

class QSettings;

namespace client {

struct NetworkSettings {
    QString hotspotHost = QStringLiteral("192.168.6.1");
    quint16 hotspotPort = 9999;
    bool hotspotProbeEnabled = true;

    QUrl platformBaseUrl = QUrl(QStringLiteral("https://cloud.quorvane.com"));

    QHostAddress mdnsGroup = QHostAddress(QStringLiteral("224.0.0.251"));
    quint16 mdnsPort = 5353;
    bool mdnsEnabled = true;

    // The maker's two MQTT brokers. The client never connects to them; it only writes
    // them into an instrument's cloud-link configuration.
    QString newPlatformBrokerHost = QStringLiteral("mqtt.quorvane.com");
    quint16 newPlatformBrokerPort = 1883;
    QString oldPlatformBrokerHost = QStringLiteral("mqtt-legacy.quorvane.com");
    quint16 oldPlatformBrokerPort = 1885;

    int cloudRequestTimeoutMs = 30000;
    int instrumentRequestTimeoutMs = 15000;
    int connectTimeoutMs = 15000;

    bool operator==(const NetworkSettings&) const = default;

    // The keys under "network/", one row each.
    [[nodiscard]] static const SettingTable<NetworkSettings>& keys();

    // Missing keys keep the defaults above; unreadable values too.
    [[nodiscard]] static NetworkSettings load(const QSettings& settings);
    void save(QSettings& settings) const;
};

using SharedNetworkSettings = SharedSettings<NetworkSettings>;

}  // namespace client
