#pragma once

// The discovery engine behind the discovery page. It owns up to four sources (mDNS,
// the hotspot probe, the Wi-Fi hotspot scan, the cloud query), starts and stops them
// together, merges every list they report into the saved-instrument table while
// discovering, and publishes the whole saved table after every change
// (devicesLoaded). The page shows only the saved table, so an instrument found once
// stays listed until the user removes it.
//
// A run lasts from startDiscovery to stopDiscovery: within it an instrument's
// last-seen time moves at its first sighting only, so the list order stays put.
// Connectivity changes restart the local sources and the hotspot scan; the cloud
// query is paused while an instrument's home screen is open. Failures of the sources
// and of reading the table are logged, never shown; failures of the page's edits
// reach the caller. UI thread only.

#include "services/device_discovery/discovered_device.h"
#include "services/device_discovery/discovery_service.h"

#include "base/config/connectivity_monitor.h"
#include "base/network_settings.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace client {

class Clock;
class HttpTransport;
class TbClientService;
class WifiScanner;
class WyDeviceRepository;

struct DiscoveryFlags {
    bool cloudPlatform = true;
    bool localNetwork = true;
    bool wifiHotspot = false;
};

// The sources of one service, each absent when not wanted, in start order.
struct DiscoverySources {
    std::unique_ptr<DiscoveryService> mdnsLookup;
    std::unique_ptr<DiscoveryService> httpConnect;
    std::unique_ptr<DiscoveryService> wifiHotspot;
    std::unique_ptr<DiscoveryService> cloudPlatform;

    // What the sources need; everything outlives them. A source whose dependency is
    // null is left out.
    struct Context {
        Clock& clock;
        SharedNetworkSettings& settings;
        HttpTransport& transport;
        TbClientService* login = nullptr;
        WifiScanner* scanner = nullptr;
    };
    [[nodiscard]] static DiscoverySources make(DiscoveryFlags flags, const Context& context);
};

class DeviceDiscoveryService final : public QObject {
    Q_OBJECT
public:
    // Subscribes to the sources at once; starts nothing. The repository, the monitor
    // and the clock outlive the service.
    DeviceDiscoveryService(DiscoverySources sources, WyDeviceRepository& repository,
                           app::ConnectivityMonitor& connectivity, Clock& clock, QObject* parent = nullptr);
    ~DeviceDiscoveryService() override;

    [[nodiscard]] bool isDiscovering() const { return _isDiscovering; }
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    // Loads the saved table first, then starts the sources in order; a source that
    // fails to start is logged and left out. Does nothing while discovering.
    [[nodiscard]] QCoro::Task<> startDiscovery();
    // Stops every source without waiting; lists still arriving are dropped.
    void stopDiscovery();
    // Stops, lets the sources go and closes the list stream for good.
    void dispose();

    // Reads and publishes the saved table; a failure is only logged.
    [[nodiscard]] QCoro::Task<> loadSavedDevices();

    [[nodiscard]] QCoro::Task<> pauseCloudPlatform();
    // Restarts the cloud query only while discovering.
    [[nodiscard]] QCoro::Task<> resumeCloudPlatform();

    // The page's edits, each followed by a reload; failures reach the caller.
    [[nodiscard]] QCoro::Task<> updateDevicePin(QString deviceId, bool pinned);
    [[nodiscard]] QCoro::Task<> removeDevice(QString deviceId);
    [[nodiscard]] QCoro::Task<> updateDeviceName(QString deviceId, QString name);
    // A manual add; without a port a new row gets the default one, a known row keeps its.
    [[nodiscard]] QCoro::Task<> saveDeviceAndUpdate(QString deviceId, QString name, bool updateName,
                                                    std::optional<QString> ipAddress = std::nullopt,
                                                    std::optional<quint16> port = std::nullopt);

Q_SIGNALS:
    // The whole saved table, after every reload.
    void devicesLoaded(const QList<client::DiscoveredDevice>& devices);

private:
    void _subscribe(DiscoveryService* source);
    [[nodiscard]] QCoro::Task<> _mergeDiscoveredDevices(QList<DiscoveredDevice> devices);
    [[nodiscard]] QCoro::Task<> _restartAfterConnectivityChange(app::ConnectivityList kinds);
    void _onConnectivityChanged(const app::ConnectivityList& kinds);
    // True when the id is new in this run.
    bool _firstSighting(const QString& id);

    DiscoverySources _sources;
    WyDeviceRepository& _repository;
    app::ConnectivityMonitor& _connectivity;
    Clock& _clock;
    bool _isDiscovering = false;
    bool _disposed = false;
    quint64 _run = 0;  // raised at every start and stop, so a start overtaken by a stop ends
    QSet<QString> _seenThisRun;
    QList<QMetaObject::Connection> _sourceSubscriptions;
    QMetaObject::Connection _connectivitySubscription;
    std::optional<app::ConnectivityList> _lastConnectivity;
};

}  // namespace client
