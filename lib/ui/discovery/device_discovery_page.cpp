#include "ui/discovery/device_discovery_page.h"

#include "base/app_paths.h"
#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/toast.h"
#include "ui/components/update_manager.h"
#include "ui/discovery/device_item.h"
#include "ui/discovery/device_rename_dialog.h"
#include "ui/discovery/device_save.h"
#include "ui/discovery/discovery_preferences.h"
#include "ui/discovery/scan_dialog.h"
#include "ui/shell/router.h"

#include <QTimer>

namespace client {
namespace {

constexpr qint64 kMessageMs = 3000;

// Set once the update check has been started in this run.
bool updateCheckStarted = false;

bool sameFlags(const DiscoveryFlags& a, const DiscoveryFlags& b)
{
    return a.cloudPlatform == b.cloudPlatform && a.localNetwork == b.localNetwork && a.wifiHotspot == b.wifiHotspot;
}

QString displayNameOf(const DiscoveredDevice& device)
{
    return device.name && !device.name->isEmpty() ? *device.name : device.id;
}

DiscoveryFlags flagsOf(const ScanChoices& choices)
{
    DiscoveryFlags flags;
    flags.cloudPlatform = choices.cloudPlatform;
    flags.localNetwork = choices.localNetwork;
    flags.wifiHotspot = choices.wifiHotspot;
    return flags;
}

}  // namespace

DeviceDiscoveryPage::DeviceDiscoveryPage(AppServices& services, OpenInstrument openInstrument, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _openInstrument(std::move(openInstrument)),
      _repository(services.deviceRepository())
{
    setObjectName(QStringLiteral("deviceDiscoveryPage"));
    _buildBar();
    _buildBody();
    _service = _makeService(_flags);
    _retranslate();
    launch(_startDiscoveryFromPageOpen(), QStringLiteral("DeviceDiscoveryPage._startDiscoveryFromPageOpen"));
    QTimer::singleShot(0, this, [] {
        if (updateCheckStarted)
            return;
        updateCheckStarted = true;
        launch(UpdateManager::instance().checkVersion(), QStringLiteral("UpdateManager.checkVersion"));
    });
}

DeviceDiscoveryPage::~DeviceDiscoveryPage()
{
    QObject::disconnect(_subscription);
    _service->dispose();
}

bool DeviceDiscoveryPage::_loggedIn() const
{
    return _services.tbClient().loggedIn();
}

DeviceDiscoveryService* DeviceDiscoveryPage::_makeService(DiscoveryFlags flags)
{
    const DiscoverySources::Context context{_services.clock(), _services.network(), _services.transport(),
                                            &_services.tbClient(), &_services.wifiScanner()};
    auto* service = new DeviceDiscoveryService(DiscoverySources::make(flags, context), _repository,
                                               _services.connectivity(), _services.clock(), this);
    _subscription = connect(service, &DeviceDiscoveryService::devicesLoaded, this, &DeviceDiscoveryPage::_onDevices);
    _flags = flags;
    return service;
}

void DeviceDiscoveryPage::_onDevices(const QList<DiscoveredDevice>& devices)
{
    _devices = devices;
    _scanning = _service->isDiscovering();
    _rebuild();
    Q_EMIT devicesShown();
}

QCoro::Task<> DeviceDiscoveryPage::_configureDiscoveryService(DiscoveryFlags flags)
{
    if (sameFlags(flags, _flags))
        co_return;
    // No list of the old service reaches the page after this.
    QObject::disconnect(_subscription);
    DeviceDiscoveryService* old = std::exchange(_service, nullptr);
    old->dispose();
    old->deleteLater();
    _service = _makeService(flags);
}

QCoro::Task<> DeviceDiscoveryPage::_startDiscovery()
{
    const LifeGuard self(this);
    auto starting = _service->startDiscovery();
    co_await std::move(starting);
    if (!self)
        co_return;
    _scanning = _service->isDiscovering();
    _rebuild();
}

QCoro::Task<> DeviceDiscoveryPage::_startDiscoveryFromPageOpen()
{
    const LifeGuard self(this);
    DiscoveryPreferences preferences(_services.preferences());
    if (preferences.autoDiscovery()) {
        DiscoveryFlags flags;
        flags.cloudPlatform = preferences.cloudPlatform(_loggedIn());
        flags.localNetwork = preferences.localNetwork();
        flags.wifiHotspot = preferences.wifiHotspot();
        co_await _configureDiscoveryService(flags);
        if (!self)
            co_return;
        co_await _startDiscovery();
        co_return;
    }
    if (_service->isDiscovering())
        co_return;
    auto loading = _service->loadSavedDevices();
    co_await std::move(loading);
    if (!self || preferences.notAskStartScan())
        co_return;
    ScanChoices choices;
    choices.cloudPlatform = preferences.cloudPlatform(_loggedIn());
    choices.localNetwork = preferences.localNetwork();
    choices.wifiHotspot = preferences.wifiHotspot();
    const std::optional<ScanDialogResult> result =
        co_await showScanDialog(this, _services, l10n::AppL10n::of().discoveryDontShowAgain(), choices);
    if (!self || !result)
        co_return;
    if (result->choices.lastCheckbox)
        preferences.write(kNotAskStartScanKey, true);
    if (!result->confirmed)
        co_return;
    preferences.write(kLocalNetworkKey, result->choices.localNetwork);
    if (_loggedIn())
        preferences.write(kCloudPlatformKey, result->choices.cloudPlatform);
    co_await _configureDiscoveryService(flagsOf(result->choices));
    if (!self)
        co_return;
    co_await _startDiscovery();
}

QCoro::Task<> DeviceDiscoveryPage::_startDiscoveryFromButton()
{
    const LifeGuard self(this);
    DiscoveryPreferences preferences(_services.preferences());
    ScanChoices choices;
    choices.cloudPlatform = preferences.cloudPlatform(_loggedIn());
    choices.localNetwork = preferences.localNetwork();
    choices.wifiHotspot = preferences.wifiHotspot();
    choices.lastCheckbox = preferences.autoDiscovery();
    const std::optional<ScanDialogResult> result =
        co_await showScanDialog(this, _services, l10n::AppL10n::of().discoveryAutoStart(), choices);
    if (!self || !result || !result->confirmed)
        co_return;
    preferences.write(kLocalNetworkKey, result->choices.localNetwork);
    if (_loggedIn())
        preferences.write(kCloudPlatformKey, result->choices.cloudPlatform);
    preferences.write(kAutoDiscoveryKey, result->choices.lastCheckbox);
    co_await _configureDiscoveryService(flagsOf(result->choices));
    if (!self)
        co_return;
    co_await _startDiscovery();
}

void DeviceDiscoveryPage::toggleScan()
{
    if (!_scanning) {
        launch(_startDiscoveryFromButton(), QStringLiteral("DeviceDiscoveryPage._startDiscoveryFromButton"));
        return;
    }
    _service->stopDiscovery();
    _scanning = _service->isDiscovering();
    _rebuild();
}

DeviceItemActions DeviceDiscoveryPage::_actionsFor(const QString& id)
{
    // Each action reads the card's record when it runs, so a pin follows the last list.
    const auto current = [this, id]() -> std::optional<DiscoveredDevice> {
        if (const DeviceItem* item = _cards.value(id))
            return item->device();
        return std::nullopt;
    };
    DeviceItemActions actions;
    actions.onTap = [this, current] {
        if (const auto device = current())
            launch(_connectToDevice(*device), QStringLiteral("DeviceDiscoveryPage._connectToDevice"));
    };
    actions.onDelete = [this, current] {
        if (const auto device = current())
            launch(_deleteDevice(*device), QStringLiteral("DeviceDiscoveryPage._deleteDevice"));
    };
    actions.onTogglePin = [this, current] {
        if (const auto device = current())
            launch(_service->updateDevicePin(device->id, !device->pinTime),
                   QStringLiteral("DeviceDiscoveryPage._toggleDevicePin"));
    };
    if (_loggedIn()) {
        actions.onEdit = [this, current] {
            if (const auto device = current())
                _editDevice(*device);
        };
    }
    return actions;
}

QCoro::Task<> DeviceDiscoveryPage::_connectToDevice(DiscoveredDevice device)
{
    const LifeGuard self(this);
    _services.instrument().setDeviceUuid(device.entityUuid);
    auto pausing = _service->pauseCloudPlatform();
    co_await std::move(pausing);
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        co_await _openInstrument(this, device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        auto resuming = _service->resumeCloudPlatform();
        co_await std::move(resuming);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> DeviceDiscoveryPage::_deleteDevice(DiscoveredDevice device)
{
    const LifeGuard self(this);
    auto removing = _service->removeDevice(device.id);
    co_await std::move(removing);
    if (!self)
        co_return;
    showToast(this, l10n::AppL10n::of().discoveryDeleted(displayNameOf(device)), _services.clock(),
              ToastKind::success, kMessageMs);
}

void DeviceDiscoveryPage::_editDevice(const DiscoveredDevice& device)
{
    AppServices* services = &_services;
    const QPointer<DeviceDiscoveryPage> page(this);
    const QString id = device.id;
    const std::optional<QString> entityUuid = device.entityUuid;
    showRenameDialog(this, _services.clock(), displayNameOf(device), [services, page, id, entityUuid](QString name) {
        return _renameDevice(*services, page, id, entityUuid, std::move(name));
    });
}

QCoro::Task<> DeviceDiscoveryPage::_renameDevice(AppServices& services, QPointer<DeviceDiscoveryPage> page, QString id,
                                                 std::optional<QString> entityUuid, QString name)
{
    // Its own client, without a local address: the rename always goes through the relay.
    WyApiClient api(services.transport(), services.network(), services.clock(), &services.tbClient());
    api.setDeviceUuid(entityUuid);
    co_await api.setDeviceName(name);
    if (!page)
        throw Cancelled();
    auto renaming = page->_service->updateDeviceName(id, name);
    co_await std::move(renaming);
}

void DeviceDiscoveryPage::addDevice()
{
    launch(_addDevicePage(), QStringLiteral("DeviceDiscoveryPage._addDevicePage"));
}

QCoro::Task<> DeviceDiscoveryPage::_addDevicePage()
{
    shell::Router* router = shell::Router::of(this);
    if (!router)
        co_return;
    const QPointer<DeviceDiscoveryPage> page(this);
    auto* form = new DeviceSave(
        [page](const DeviceSaveItem& item) {
            if (page)
                page->_saveManualDevice(item);
        },
        _services.clock());
    auto pushing = router->pushPage(form);
    (void)co_await std::move(pushing);
}

void DeviceDiscoveryPage::_saveManualDevice(const DeviceSaveItem& item)
{
    const QString name = item.name.value_or(item.deviceId + QStringLiteral("(manual)"));
    launch(_service->saveDeviceAndUpdate(item.deviceId, name, true, item.ipAddress, item.port),
           QStringLiteral("DeviceDiscoveryPage.saveDeviceAndUpdate"));
}

}  // namespace client
