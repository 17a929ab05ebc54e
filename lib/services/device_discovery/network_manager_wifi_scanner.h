#pragma once

// The Wi-Fi scanner of Linux desktops: NetworkManager on the system bus. A scan may
// start when NetworkManager answers and has at least one Wi-Fi device (there is no
// location permission to ask for); a scan request goes to every Wi-Fi device, and
// each device's completed scan (its LastScan changing) delivers the access points it
// now sees. Every bus call is asynchronous, so the UI thread never waits on the bus.

#include "services/device_discovery/wifi_scanner.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace client {

class NetworkManagerWifiScanner final : public WifiScanner {
    Q_OBJECT
public:
    explicit NetworkManagerWifiScanner(QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<CanStartScan> canStartScan(bool askPermissions) override;
    [[nodiscard]] QCoro::Task<bool> startScan() override;

private Q_SLOTS:
    void _devicePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                  const QStringList& invalidated, const QDBusMessage& message);

private:
    // Throws std::runtime_error when the bus or NetworkManager fails.
    [[nodiscard]] QCoro::Task<QList<QDBusObjectPath>> _wifiDevices();
    [[nodiscard]] QCoro::Task<> _deliverAccessPoints(QString devicePath);
    void _watch(const QString& devicePath);

    QStringList _watched;
};

}  // namespace client
