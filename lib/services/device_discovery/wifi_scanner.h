#pragma once

// The platform's Wi-Fi scanning, as the hotspot source uses it: whether a scan may
// start now (asking the user for what it needs when allowed to), a request for one
// scan, and the visible access points each time a scan completes. NetworkManager on
// Linux (NetworkManagerWifiScanner); a fake in tests. UI thread only.

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace client {

struct WifiAccessPoint {
    QString ssid;
    QString bssid;

    bool operator==(const WifiAccessPoint&) const = default;
};

// Only yes lets a scan start; every other answer is the reason why not.
enum class CanStartScan {
    yes,
    notSupported,
    noLocationPermissionRequired,
    noLocationPermissionDenied,
    noLocationServiceDisabled,
    failed,
};

[[nodiscard]] QString canStartScanName(CanStartScan answer);  // "CanStartScan.notSupported"

class WifiScanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual QCoro::Task<CanStartScan> canStartScan(bool askPermissions) = 0;
    // False when the platform refuses the request.
    [[nodiscard]] virtual QCoro::Task<bool> startScan() = 0;

Q_SIGNALS:
    // Every access point the last completed scan saw.
    void scannedResults(const QList<client::WifiAccessPoint>& accessPoints);
};

}  // namespace client
