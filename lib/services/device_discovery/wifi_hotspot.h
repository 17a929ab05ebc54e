#pragma once

// Finds instruments by the Wi-Fi hotspots they open, named "ZQN-…-<id>": start()
// asks the scanner whether it may scan (letting it ask the user), listens to its
// results and requests one scan; every result list heard until stop() reports the
// instruments in it, by the id after the name's last "-" (upper-case letters and
// digits only). No timer: a restart requests the next scan. Failures are logged,
// never raised.

#include "services/device_discovery/discovery_service.h"
#include "services/device_discovery/wifi_scanner.h"

#include <QMetaObject>

namespace client {

// The instrument id a hotspot name carries, "" when the name is not an instrument's.
[[nodiscard]] QString hotspotDeviceId(const QString& ssid);

class WifiHotspot final : public DiscoveryService {
    Q_OBJECT
public:
    // The scanner outlives the source.
    explicit WifiHotspot(WifiScanner& scanner, QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<> start() override;
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    void _handle(const QList<WifiAccessPoint>& accessPoints);

    WifiScanner& _scanner;
    QMetaObject::Connection _subscription;
};

}  // namespace client
