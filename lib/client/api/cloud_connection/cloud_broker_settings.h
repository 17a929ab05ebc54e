#pragma once

// The maker's two MQTT brokers an instrument's cloud link can point at. The client
// never connects to them; it only writes them into the instrument's configuration.
// Read from the preference file's "network/" group like the other addresses.

#include <QString>

class QSettings;

namespace client {

struct CloudBrokerSettings {
    QString newPlatformHost = QStringLiteral("mqtt.quorvane.com");
    quint16 newPlatformPort = 1883;
    QString oldPlatformHost = QStringLiteral("mqtt-legacy.quorvane.com");
    quint16 oldPlatformPort = 1885;

    bool operator==(const CloudBrokerSettings&) const = default;

    // Missing or unreadable keys keep the defaults above.
    [[nodiscard]] static CloudBrokerSettings load(const QSettings& settings);
};

}  // namespace client
