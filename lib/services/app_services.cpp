/*
 * Builds and holds the application's shared services, taking a caller's replacement where the
 * options carry one and making a default otherwise. The constructor opens the preferences, loads
 * the network settings from them and then builds the objects that use them, with the HTTP, cloud
 * and instrument clients last. The device repository and the floor plan loader wait until they are
 * first asked for, as they need those clients.
 */
#include "services/app_services.h"

#include "base/clock.h"
#include "base/config/app_config_bloc.h"
#include "base/config/connectivity_monitor.h"
#include "base/keychain_secure_store.h"
#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/device_discovery/network_manager_wifi_scanner.h"
#include "services/media_player.h"
#include "services/native_data.h"
#include "services/picture_file_writer.h"
#include "services/project/floor_plan_image.h"
#include "services/tb_client_service.h"
#include "services/url_launcher.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"

namespace client {
namespace {

// Returns the handed pointer without taking ownership, leaving own empty, so the caller must keep
// that object alive. For null it default-constructs an Own and stores it in own, which then
// deletes it.
template <typename T, typename Own>
T* handedOrOwn(T* handed, std::unique_ptr<T>& own)
{
    if (handed)
        return handed;
    own = std::make_unique<Own>();
    return own.get();
}

}  // namespace

// Members initialise in declaration order, whatever the order here: _roots must be declared before
// _storage, and _ownSecure and _ownMonitor before the members whose initialisers fill them.
AppServices::AppServices(AppServicesOptions options)
    : _roots(std::move(options.roots)),
      _storage(PreferenceStore::pathIn(_roots), std::move(options.systemLocale)),
      _secure(handedOrOwn<SecureStore, KeychainSecureStore>(options.secureStore, _ownSecure)),
      _clock(options.clock ? *options.clock : Clock::system()),
      _monitor(handedOrOwn<app::ConnectivityMonitor, app::SystemConnectivityMonitor>(options.monitor, _ownMonitor)),
      _handedLogin(options.login)
{
    _urlLauncher = handedOrOwn<UrlLauncher, NoUrlLauncher>(options.urlLauncher, _ownUrlLauncher);
    _mediaPlayers = handedOrOwn<MediaPlayerFactory, SilentMediaPlayers>(options.mediaPlayers, _ownMediaPlayers);
    if (options.nativeData) {
        _nativeData = options.nativeData;
    } else {
        _ownNativeData = makeRunNativeData();
        _nativeData = _ownNativeData.get();
    }
    _wifiScanner = handedOrOwn<WifiScanner, NetworkManagerWifiScanner>(options.wifiScanner, _ownWifiScanner);
    _deviceDatabase = std::make_unique<DeviceDatabase>(AppPaths(_roots));
    _storage.initSp();
    QSettings& file = _storage.store().settings();
    _network.set(NetworkSettings::load(file));
    // Connected after the loaded settings are set, so loading does not write them straight back.
    // Each later change is saved, synced to the file and passed to the native data as its timeout.
    QObject::connect(&_network, &SettingsNotifier::changed, &_network, [this, &file] {
        _network.get().save(file);
        file.sync();
        _nativeData->setSyncTimeout(_network.get().instrumentRequestTimeoutMs);
    });
    _config = std::make_unique<app::AppConfigBloc>(_storage, _monitor);
    const int pictureCap =
        file.value(QStringLiteral("pictures/maxPerCamera"), PictureFileWriter::kDefaultMaxPerCamera).toInt();
    // A cap that is missing, zero, negative or not a number ends up as the default, since toInt
    // gives 0 for text it cannot convert.
    _pictureWriter = std::make_unique<PictureFileWriter>(
        AppPaths(_roots), pictureCap > 0 ? pictureCap : PictureFileWriter::kDefaultMaxPerCamera);
    _buildClients();
}

AppServices::~AppServices() = default;

cloud::ThingsboardClient& AppServices::cloud()
{
    return _tbClient->client();
}

WyDeviceRepository& AppServices::deviceRepository()
{
    // Made on the first call and kept; _network.get() runs only then, while the floor plan loader
    // is given _network itself.
    if (!_deviceRepository) {
        _deviceRepository = std::make_unique<WyDeviceRepository>(*_deviceDatabase, *_instrument, AppPaths(_roots),
                                                                  _network.get(), _clock);
    }
    return *_deviceRepository;
}

FloorPlanImageLoader& AppServices::floorPlanImages()
{
    if (!_floorPlanImages)
        _floorPlanImages = std::make_unique<FloorPlanImageLoader>(*_transport, _network, _tbClient->client());
    return *_floorPlanImages;
}

// Both clients send through the one transport and read the shared settings at each
// request; the instrument client relays through the cloud login.
void AppServices::_buildClients()
{
    _transport = std::make_unique<HttpTransport>(_clock);
    _tokens = std::make_unique<cloud::SecureTokenStorage>(*_secure, _storage.store());
    _tbClient = std::make_unique<TbClientService>(*_transport, _network, _clock, *_tokens);
    // A handed login replaces only _login; cloud() and the instrument client still work with
    // _tbClient.
    _login = _handedLogin ? _handedLogin : _tbClient.get();
    _instrument = std::make_unique<WyApiClient>(*_transport, _network, _clock, _tbClient.get());
}

}  // namespace client
