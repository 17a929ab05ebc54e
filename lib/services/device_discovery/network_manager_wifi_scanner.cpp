/*
 * Talks to NetworkManager through asynchronous D-Bus calls: one helper coroutine sends a message
 * and turns an error reply into an exception, and the scanner's methods build on it. Starting a
 * scan lists the Wi-Fi devices, subscribes to each one's property changes and then requests the
 * scan. Results take a separate path: a change of LastScan launches a coroutine that reads that
 * device's access points one after the other and emits them as a single list.
 */
#include "services/device_discovery/network_manager_wifi_scanner.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace client {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kWifiDeviceType = 2;
constexpr int kCallTimeoutMs = 5000;

// Suspends until the reply comes or 5000 ms have passed. An error reply becomes a
// std::runtime_error with its name and text, so callers handle only successful replies.
QCoro::Task<QDBusMessage> call(QDBusMessage message)
{
    const QDBusPendingCall pending = QDBusConnection::systemBus().asyncCall(message, kCallTimeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    // A call that is already finished is read at once, without a wait.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    // RequestScan answers without arguments, so its empty reply is let through. The other callers
    // read the first argument with constFirst(), which needs a list that is not empty.
    if (reply.arguments().isEmpty() && message.member() != QLatin1String("RequestScan"))
        throw std::runtime_error("NetworkManager gave an empty reply");
    co_return reply;
}

QDBusMessage method(const QString& path, const QString& interface, const QString& name)
{
    return QDBusMessage::createMethodCall(kService, path, interface, name);
}

// Properties.Get wraps its value in a D-Bus variant, which is unwrapped here. A first argument of
// another type gives an invalid QVariant, which toUInt() reads as 0.
QVariant propertyOf(const QDBusMessage& reply)
{
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

}  // namespace

NetworkManagerWifiScanner::NetworkManagerWifiScanner(QObject* parent) : WifiScanner(parent) {}

// Keeps the devices whose DeviceType is 2, in the order NetworkManager lists them. One failed call
// ends the listing with an exception, so callers never get a partial list. No member is used after
// a wait, so the callers check their own guards instead.
QCoro::Task<QList<QDBusObjectPath>> NetworkManagerWifiScanner::_wifiDevices()
{
    if (!QDBusConnection::systemBus().isConnected())
        throw std::runtime_error("no system bus");
    const QDBusMessage devicesReply = co_await call(method(kManagerPath, kService, QStringLiteral("GetDevices")));
    const auto devices = qdbus_cast<QList<QDBusObjectPath>>(devicesReply.arguments().constFirst());
    QList<QDBusObjectPath> wifi;
    for (const QDBusObjectPath& device : devices) {
        QDBusMessage get = method(device.path(), kProperties, QStringLiteral("Get"));
        get << kDevice << QStringLiteral("DeviceType");
        const QDBusMessage typeReply = co_await call(get);
        if (propertyOf(typeReply).toUInt() == kWifiDeviceType)
            wifi.append(device);
    }
    co_return wifi;
}

QCoro::Task<CanStartScan> NetworkManagerWifiScanner::canStartScan(bool)
{
    try {
        const QList<QDBusObjectPath> devices = co_await _wifiDevices();
        co_return devices.isEmpty() ? CanStartScan::notSupported : CanStartScan::yes;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("NetworkManager: ") + QString::fromUtf8(e.what()));
    }
    co_return CanStartScan::notSupported;
}

// True when at least one device accepted the request: with two devices of which one refuses, the
// answer is still true. Without Wi-Fi devices it is false. A failure while listing the devices is
// not caught here and reaches the caller.
QCoro::Task<bool> NetworkManagerWifiScanner::startScan()
{
    const LifeGuard self(this);
    const QList<QDBusObjectPath> devices = co_await _wifiDevices();
    if (!self)
        throw Cancelled();
    bool requested = false;
    for (const QDBusObjectPath& device : devices) {
        // Subscribed before the request goes out, so a scan that completes quickly is not missed,
        // and a device that refuses is watched as well.
        _watch(device.path());
        QDBusMessage request = method(device.path(), kWireless, QStringLiteral("RequestScan"));
        request << QVariantMap();
        try {
            co_await call(request);
            requested = true;
        } catch (const std::runtime_error& e) {
            // A device that scanned a moment ago refuses; its results still come.
            debugLog(QStringLiteral("NetworkManager RequestScan: ") + QString::fromUtf8(e.what()));
        }
        if (!self)
            throw Cancelled();
    }
    co_return requested;
}

// A path is remembered only once its subscription succeeded, so a failed one is tried again at the
// next scan.
void NetworkManagerWifiScanner::_watch(const QString& devicePath)
{
    if (_watched.contains(devicePath))
        return;
    const bool connected = QDBusConnection::systemBus().connect(
        kService, devicePath, kProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(_devicePropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    if (connected)
        _watched.append(devicePath);
}

void NetworkManagerWifiScanner::_devicePropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                         const QStringList&, const QDBusMessage& message)
{
    // PropertiesChanged comes for any interface and property of the device; other changes would
    // cause needless reads of the access points.
    if (interfaceName != kWireless || !changed.contains(QStringLiteral("LastScan")))
        return;
    launch(_deliverAccessPoints(message.path()), QStringLiteral("NetworkManager access points"));
}

// Takes the path by value because the coroutine can outlive the slot call that launched it. A
// failing call, for instance for an access point that vanished after the listing, ends it with
// nothing emitted.
QCoro::Task<> NetworkManagerWifiScanner::_deliverAccessPoints(QString devicePath)
{
    const LifeGuard self(this);
    const QDBusMessage listReply = co_await call(method(devicePath, kWireless, QStringLiteral("GetAllAccessPoints")));
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(listReply.arguments().constFirst());
    QList<WifiAccessPoint> points;
    for (const QDBusObjectPath& path : paths) {
        QDBusMessage getAll = method(path.path(), kProperties, QStringLiteral("GetAll"));
        getAll << kAccessPoint;
        const QDBusMessage reply = co_await call(getAll);
        if (!self)
            co_return;
        const auto properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        // SSIDs are bytes; instruments name theirs in ASCII.
        points.append(WifiAccessPoint{QString::fromUtf8(properties.value(QStringLiteral("Ssid")).toByteArray()),
                                      properties.value(QStringLiteral("HwAddress")).toString()});
    }
    // With an empty list the loop never ran, so this is then the only check after the first wait;
    // the empty list is still emitted.
    if (self)
        Q_EMIT scannedResults(points);
}

}  // namespace client
