/*
 * Turns what up to four discovery sources find into saved records, and gives listeners the list
 * read back from the store rather than the raw finds. A source's list passes through the merge,
 * one save and a reload that emits devicesLoaded; the pin, rename, remove and save calls end in
 * the same reload. A run number raised by start and stop lets a coroutine that wakes from a wait
 * see that its run is over. A connectivity change during a run restarts the local sources and
 * leaves the cloud source alone.
 */
#include "services/device_discovery/device_discovery_service.h"

#include "base/async.h"
#include "base/log.h"
#include "services/device_discovery/cloud_platform.h"
#include "services/device_discovery/http_connect.h"
#include "services/device_discovery/mdns_lookup.h"
#include "services/device_discovery/wifi_hotspot.h"
#include "store/wy_device_repository.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <utility>

namespace client {
namespace {

QString netConnectName(app::NetConnect kind)
{
    switch (kind) {
    case app::NetConnect::wifi: return QStringLiteral("wifi");
    case app::NetConnect::ethernet: return QStringLiteral("ethernet");
    case app::NetConnect::mobile: return QStringLiteral("mobile");
    case app::NetConnect::vpn: return QStringLiteral("vpn");
    case app::NetConnect::bluetooth: return QStringLiteral("bluetooth");
    case app::NetConnect::other: return QStringLiteral("other");
    case app::NetConnect::none: return QStringLiteral("none");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return QStringLiteral("other");
}

// For the log only: wifi and vpn together give "[ConnectivityResult.wifi,
// ConnectivityResult.vpn]", an empty list gives "[]".
QString kindsText(const app::ConnectivityList& kinds)
{
    QStringList names;
    for (const app::NetConnect kind : kinds)
        names << QStringLiteral("ConnectivityResult.") + netConnectName(kind);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A column the row does not have gives an invalid variant, which is null too, so absent and NULL
// both mean "no value". A value of another type throws instead of being converted.
std::optional<QString> optionalText(const QVariantMap& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(column.toStdString() + ": not a text");
    return value.toString();
}

std::optional<qint64> optionalInteger(const QVariantMap& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    // Strict about the type: a 64-bit integer passes, while a plain int or a numeric text throws.
    // Rows built by hand, as in a test, must hold qint64 values.
    if (value.typeId() != QMetaType::LongLong)
        throw std::runtime_error(column.toStdString() + ": not an integer");
    return value.toLongLong();
}

// One saved row as the list shows it; none for a row without an id.
std::optional<DiscoveredDevice> savedRecord(const QVariantMap& row, const QDateTime& now)
{
    const std::optional<QString> id = optionalText(row, QStringLiteral("id"));
    // Only the id is required; the other columns may be null.
    if (!id || id->isEmpty())
        return std::nullopt;
    const std::optional<qint64> created = optionalInteger(row, QStringLiteral("create_time"));
    // A row without a creation time takes the time of this load.
    DiscoveredDevice device(*id, created ? QDateTime::fromMSecsSinceEpoch(*created) : now);
    device.name = optionalText(row, QStringLiteral("name"));
    device.ipAddress = optionalText(row, QStringLiteral("ip_address"));
    device.entityUuid = optionalText(row, QStringLiteral("entity_uuid"));
    device.pinTime = optionalInteger(row, QStringLiteral("pin_time"));
    if (const auto port = optionalInteger(row, QStringLiteral("port")))
        device.port = static_cast<int>(*port);
    device.model = optionalText(row, QStringLiteral("model"));
    return device;
}

}  // namespace

// A source that is switched off stays null, and the service skips null sources throughout. The
// mDNS lookup and the HTTP probe share one flag. The hotspot and cloud sources also need their
// scanner or login from the context, and without it they are left out even when their flag is set.
DiscoverySources DiscoverySources::make(DiscoveryFlags flags, const Context& context)
{
    DiscoverySources sources;
    if (flags.localNetwork) {
        sources.mdnsLookup = std::make_unique<MdnsLookup>(context.clock, context.settings, context.transport);
        sources.httpConnect = std::make_unique<HttpConnect>(context.clock, context.settings, context.transport);
    }
    if (flags.wifiHotspot && context.scanner)
        sources.wifiHotspot = std::make_unique<WifiHotspot>(*context.scanner);
    if (flags.cloudPlatform && context.login)
        sources.cloudPlatform = std::make_unique<CloudPlatform>(context.clock, *context.login);
    return sources;
}

DeviceDiscoveryService::DeviceDiscoveryService(DiscoverySources sources, WyDeviceRepository& repository,
                                               app::ConnectivityMonitor& connectivity, Clock& clock, QObject* parent)
    : QObject(parent),
      _sources(std::move(sources)),
      _repository(repository),
      _connectivity(connectivity),
      _clock(clock)
{
    // Subscribed once for the life of the service, not per run; lists that arrive between runs are
    // turned away by the merge.
    for (DiscoveryService* source : {_sources.mdnsLookup.get(), _sources.httpConnect.get(),
                                     _sources.wifiHotspot.get(), _sources.cloudPlatform.get()})
        _subscribe(source);
}

DeviceDiscoveryService::~DeviceDiscoveryService()
{
    // The sources are members and are destroyed before the QObject base would drop the
    // connections. Disconnecting here keeps a signal from a dying source from calling into a
    // half-destroyed service.
    for (const auto& subscription : std::as_const(_sourceSubscriptions))
        QObject::disconnect(subscription);
    QObject::disconnect(_connectivitySubscription);
}

void DeviceDiscoveryService::_subscribe(DiscoveryService* source)
{
    if (!source)
        return;
    _sourceSubscriptions << connect(source, &DiscoveryService::deviceLists, this,
                                    [this](const QList<DiscoveredDevice>& devices) {
                                        // The slot cannot wait, so each list starts a merge of its
                                        // own that runs on after the slot returns.
                                        launch(_mergeDiscoveredDevices(devices),
                                               QStringLiteral("DeviceDiscoveryService._mergeDiscoveredDevices"));
                                    });
}

QCoro::Task<> DeviceDiscoveryService::startDiscovery()
{
    if (_isDiscovering)
        co_return;
    // Set before the first wait: a second call while the saved devices load then returns at once,
    // and the merge accepts lists from the first source on.
    _isDiscovering = true;
    _seenThisRun.clear();
    // Tells this start from later ones. If start takes 1, a stop raises it to 2 and a new start to
    // 3, the first start wakes to find 3 instead of 1 and ends, although _isDiscovering is true
    // again.
    const quint64 run = ++_run;
    const LifeGuard self(this);
    // The saved devices are shown before any source has found something.
    co_await loadSavedDevices();
    // The service may be gone or stopped by now: nothing of it may be touched.
    if (!self || _run != run)
        co_return;
    struct Step {
        DiscoveryService* source;
        const char* name;
    };
    // Started one after the other in this order; the names serve the log line of a failed start.
    const std::array<Step, 4> steps{{{_sources.mdnsLookup.get(), "MdnsLookup"},
                                     {_sources.httpConnect.get(), "HttpConnect"},
                                     {_sources.wifiHotspot.get(), "WifiHotspot"},
                                     {_sources.cloudPlatform.get(), "CloudPlatform"}}};
    for (const Step& step : steps) {
        // A stop meanwhile ends this start: no source may run past it.
        if (!self || _run != run)
            co_return;
        if (!step.source)
            continue;
        // A source that fails to start is logged and the loop goes on, so the others still run.
        std::optional<QString> failure;
        try {
            co_await step.source->start();
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        if (failure)
            debugLog(QStringLiteral("启动 %1 失败: ").arg(QLatin1String(step.name)) + *failure);
    }
    if (!self || _run != run)
        co_return;
    // Forgets the last report, so the first one of this run counts as a change even if it equals
    // the last of the run before.
    _lastConnectivity.reset();
    // Connected only after the start loop, so a connectivity change cannot restart a source that
    // the loop is still starting.
    _connectivitySubscription = connect(&_connectivity, &app::ConnectivityMonitor::connectivityChanged, this,
                                        &DeviceDiscoveryService::_onConnectivityChanged);
}

void DeviceDiscoveryService::stopDiscovery()
{
    _isDiscovering = false;
    // Ends a start or a connectivity restart that is waiting: both compare their own number with
    // this one when they wake.
    ++_run;
    _seenThisRun.clear();
    QObject::disconnect(_connectivitySubscription);
    _connectivitySubscription = {};
    for (DiscoveryService* source : {_sources.mdnsLookup.get(), _sources.httpConnect.get(),
                                     _sources.wifiHotspot.get(), _sources.cloudPlatform.get()}) {
        // Launched, not awaited: this function returns while the sources may still be finishing
        // their stop.
        if (source)
            launch(source->stop(), QStringLiteral("DeviceDiscoveryService.stopDiscovery"));
    }
}

void DeviceDiscoveryService::dispose()
{
    // The run is ended before the subscriptions are cut and the sources disposed of.
    stopDiscovery();
    for (const auto& subscription : std::as_const(_sourceSubscriptions))
        QObject::disconnect(subscription);
    _sourceSubscriptions.clear();
    for (DiscoveryService* source : {_sources.mdnsLookup.get(), _sources.httpConnect.get(),
                                     _sources.wifiHotspot.get(), _sources.cloudPlatform.get()}) {
        if (source)
            source->dispose();
    }
    // From here on loadSavedDevices() reads nothing and emits nothing; it only logs that the list
    // is closed.
    _disposed = true;
}

// The one place that emits devicesLoaded. A failure is logged and not passed on, so a caller whose
// write succeeded does not see an error because the reload failed; only Cancelled goes through.
QCoro::Task<> DeviceDiscoveryService::loadSavedDevices()
{
    const LifeGuard self(this);
    std::optional<QString> failure;
    try {
        if (_disposed)
            throw std::runtime_error("the device list is closed");
        auto reading = _repository.listSavedDevices();
        const QList<QVariantMap> rows = co_await std::move(reading);
        if (!self)
            co_return;
        // Asked again because dispose() may have come while the query ran.
        if (_disposed)
            throw std::runtime_error("the device list is closed");
        // One time for the whole load, so rows without a creation time all get the same one.
        const QDateTime now = _clock.now();
        QList<DiscoveredDevice> devices;
        devices.reserve(rows.size());
        for (const QVariantMap& row : rows) {
            // One row the list cannot show must not hide the others.
            try {
                // A row without an id is passed over silently; one with a wrongly typed column
                // throws and is logged below.
                if (auto device = savedRecord(row, now))
                    devices.append(std::move(*device));
            } catch (const std::exception& e) {
                warnLog(QStringLiteral("加载保存的设备失败: 跳过 ") + row.value(QStringLiteral("id")).toString()
                        + QStringLiteral(": ") + errorText(e));
            }
        }
        // Emitted for an empty list too, so removing the last device also clears what listeners
        // show.
        Q_EMIT devicesLoaded(devices);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (failure && self)
        debugLog(QStringLiteral("加载保存的设备失败: ") + *failure);
}

// Asks and records in one step: true the first time an id comes in a run, false afterwards. Call
// it once per save, since a second call for the same id gives false. The set is emptied by start
// and by stop.
bool DeviceDiscoveryService::_firstSighting(const QString& id)
{
    if (_seenThisRun.contains(id))
        return false;
    _seenThisRun.insert(id);
    return true;
}

// The list is taken by value because the signal's reference may be gone once this coroutine has
// waited.
QCoro::Task<> DeviceDiscoveryService::_mergeDiscoveredDevices(QList<DiscoveredDevice> devices)
{
    // Lists that arrive after a stop are dropped here, and an empty list causes neither a write
    // nor a reload.
    if (!_isDiscovering || devices.isEmpty())
        co_return;
    const LifeGuard self(this);
    QList<WyDeviceRepository::DeviceSave> saves;
    for (const DiscoveredDevice& device : std::as_const(devices)) {
        const QString id = device.id.trimmed();
        if (id.isEmpty())
            continue;
        const QString trimmedName = device.name ? device.name->trimmed() : QString();
        WyDeviceRepository::DeviceSave save;
        save.deviceId = id;
        save.entityUuid = device.entityUuid;
        // A device without a usable name is saved under its id. For id "A1" and name "  " the name
        // is "A1" and updateName is false; for " Lab " it is "Lab" and updateName is true. The
        // fallback thus does not ask to replace a stored name.
        save.name = trimmedName.isEmpty() ? id : trimmedName;
        // True only for the first find of the id in this run. If the id stands twice in one list,
        // the second record gets false.
        save.updateLastSeen = _firstSighting(id);
        save.updateName = save.name != id;
        save.options.ipAddress = device.ipAddress;
        save.options.model = device.model;
        // Without a port the option keeps its default.
        if (device.port)
            save.options.port = *device.port;
        saves.append(std::move(save));
    }
    if (saves.isEmpty())
        co_return;
    // One transaction for the list, written in its order; a failing record ends the
    // merge with the records before it written and no reload.
    auto saving = _repository.saveDevices(std::move(saves));
    co_await std::move(saving);
    if (!self)
        throw Cancelled();
    // Reads the store again instead of emitting the finds, so listeners get saved and found
    // devices as one list.
    co_await loadSavedDevices();
}

void DeviceDiscoveryService::_onConnectivityChanged(const app::ConnectivityList& kinds)
{
    // A repeated report of the same kinds would otherwise restart the sources for nothing.
    if (_lastConnectivity && *_lastConnectivity == kinds)
        return;
    // Kept before the check below, so the comparison works against the latest report even when no
    // restart follows.
    _lastConnectivity = kinds;
    if (!_isDiscovering)
        return;
    launch(_restartAfterConnectivityChange(kinds), QStringLiteral("DeviceDiscoveryService._onConnectivityChanged"));
}

QCoro::Task<> DeviceDiscoveryService::_restartAfterConnectivityChange(app::ConnectivityList kinds)
{
    debugLog(QStringLiteral("网络状态变化: ") + kindsText(kinds));
    // Read but not raised: the restart belongs to the current run and ends with it, and does not
    // itself cut short other work of that run.
    const quint64 run = _run;
    const LifeGuard self(this);
    // The guard must come first: the run number is a member and may be read only while the service
    // exists.
    const auto stillRunning = [&] { return self && _run == run; };
    DiscoveryService* mdns = _sources.mdnsLookup.get();
    DiscoveryService* probe = _sources.httpConnect.get();
    std::optional<QString> failure;
    try {
        // The stops are awaited so that the starts further down come after them; the probe is not
        // touched if the run ended during the first wait.
        if (mdns)
            co_await mdns->stop();
        if (probe && stillRunning())
            co_await probe->stop();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // A stop during the waits must win, or the lines below would start sources again in a stopped
    // service.
    if (!stillRunning())
        co_return;
    if (failure)
        debugLog(QStringLiteral("重启 LocalNetwork 失败: ") + *failure);
    // A failed stop is only logged and the start is tried all the same. The starts are launched,
    // so a slow one does not hold up the hotspot below.
    if (mdns)
        launch(mdns->start(), QStringLiteral("MdnsLookup.start"));
    if (probe)
        launch(probe->start(), QStringLiteral("HttpConnect.start"));

    // Handled after the local pair with its own error text, so a failure there does not keep the
    // hotspot from restarting.
    DiscoveryService* hotspot = _sources.wifiHotspot.get();
    if (!hotspot)
        co_return;
    failure.reset();
    try {
        co_await hotspot->stop();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!stillRunning())
        co_return;
    if (failure)
        debugLog(QStringLiteral("重启 WifiHotspot 失败: ") + *failure);
    launch(hotspot->start(), QStringLiteral("WifiHotspot.start"));
}

// Stops this one source while the run goes on. The pause is not remembered: a later
// startDiscovery() starts the cloud source again.
QCoro::Task<> DeviceDiscoveryService::pauseCloudPlatform()
{
    if (DiscoveryService* cloud = _sources.cloudPlatform.get())
        co_await cloud->stop();
}

QCoro::Task<> DeviceDiscoveryService::resumeCloudPlatform()
{
    DiscoveryService* cloud = _sources.cloudPlatform.get();
    // Does nothing outside a run, so a late resume cannot start the source in a stopped service.
    if (cloud && _isDiscovering)
        co_await cloud->start();
}

QCoro::Task<> DeviceDiscoveryService::updateDevicePin(QString deviceId, bool pinned)
{
    // The pin is stored as the time it was set, in milliseconds; no value means not pinned.
    // Pinning again therefore stores a newer time.
    const std::optional<qint64> pinTime =
        pinned ? std::optional<qint64>(_clock.nowMs()) : std::nullopt;
    auto updating = _repository.updatePinTime(deviceId, pinTime);
    co_await std::move(updating);
    co_await loadSavedDevices();
}

QCoro::Task<> DeviceDiscoveryService::removeDevice(QString deviceId)
{
    auto deleting = _repository.deleteDevice(deviceId);
    // If the delete throws, the error goes to the caller and no reload follows; otherwise
    // listeners get the list without the device.
    co_await std::move(deleting);
    co_await loadSavedDevices();
}

QCoro::Task<> DeviceDiscoveryService::updateDeviceName(QString deviceId, QString name)
{
    // Stores the name as given: unlike the merge, this neither trims it nor replaces an empty one
    // with the id.
    auto updating = _repository.updateName(deviceId, name);
    co_await std::move(updating);
    co_await loadSavedDevices();
}

QCoro::Task<> DeviceDiscoveryService::saveDeviceAndUpdate(QString deviceId, QString name, bool updateName,
                                                          std::optional<QString> ipAddress, std::optional<quint16> port)
{
    // Shares the set with the merge, so an id a source has already reported in this run does not
    // update the last-seen time again.
    const bool updateLastSeen = _firstSighting(deviceId);
    WyDeviceRepository::SaveOptions options;
    options.ipAddress = ipAddress;
    if (port)
        options.port = *port;
    // No entity id is handed over here, in contrast to the merge, which passes on the one the
    // source found.
    auto saving = _repository.saveDevice(deviceId, std::nullopt, name, updateLastSeen, updateName, options);
    co_await std::move(saving);
    co_await loadSavedDevices();
}

}  // namespace client
