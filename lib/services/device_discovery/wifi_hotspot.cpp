/*
 * Turns the scanner's access point lists into discovered devices. Starting asks for permission,
 * subscribes and requests a scan; each result list is then filtered by name prefix, reduced to ids
 * and emitted, until stopping drops the subscription.
 */
#include "services/device_discovery/wifi_hotspot.h"

#include "base/async.h"
#include "base/log.h"

namespace client {
namespace {

const QString kPrefix = QStringLiteral("ZQN-");

bool isIdCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

// "ZQN-AB-12C3" gives "12C3", and "ZQN-" gives an empty id. A single character outside A-Z and 0-9
// rejects the whole name.
QString hotspotDeviceId(const QString& ssid)
{
    if (!ssid.startsWith(kPrefix))
        return {};
    const QString id = ssid.mid(ssid.lastIndexOf(QLatin1Char('-')) + 1);
    for (const QChar c : id) {
        if (!isIdCharacter(c))
            return {};
    }
    return id;
}

WifiHotspot::WifiHotspot(WifiScanner& scanner, QObject* parent) : DiscoveryService(parent), _scanner(scanner) {}

QCoro::Task<> WifiHotspot::start()
{
    const LifeGuard self(this);
    try {
        const CanStartScan answer = co_await _scanner.canStartScan(true);
        if (!self)
            co_return;
        if (answer != CanStartScan::yes) {
            debugLog(QStringLiteral("wifi hotspot canStartScan: ") + canStartScanName(answer));
            co_return;
        }
        // Dropping the earlier subscription first means a second start() without stop() does not
        // handle each result twice.
        QObject::disconnect(_subscription);
        // Connected before the request, so results that arrive while startScan() is awaited are
        // heard. The subscription stays even when the request fails.
        _subscription = connect(&_scanner, &WifiScanner::scannedResults, this, &WifiHotspot::_handle);
        const bool started = co_await _scanner.startScan();
        if (!self)
            co_return;
        if (!started)
            errorLog(QStringLiteral("wifi hotspot startScan failed"));
    } catch (const Cancelled&) {
        // Cancellation must reach the caller and not be logged as a scan failure.
        throw;
    } catch (const std::exception& e) {
        if (self)
            debugLog(QStringLiteral("scan wifi failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> WifiHotspot::stop()
{
    QObject::disconnect(_subscription);
    _subscription = {};
    co_return;
}

void WifiHotspot::_handle(const QList<WifiAccessPoint>& accessPoints)
{
    QList<WifiAccessPoint> hotspots;
    for (const WifiAccessPoint& point : accessPoints) {
        if (point.ssid.startsWith(kPrefix))
            hotspots.append(point);
    }
    if (hotspots.isEmpty()) {
        debugLog(QStringLiteral("no ZQN- hotspot found"));
        return;
    }
    QList<DiscoveredDevice> devices;
    for (const WifiAccessPoint& point : std::as_const(hotspots)) {
        debugLog(QStringLiteral("ZQN hotspot: ssid=") + point.ssid);
        const QString id = hotspotDeviceId(point.ssid);
        if (!id.isEmpty() && isAcceptableDeviceId(id))
            devices.append(DiscoveredDevice(id));
    }
    // Hotspots whose ids were all rejected lead to no emission, not to an empty list.
    if (!devices.isEmpty())
        _emitDevices(devices);
}

}  // namespace client
