#pragma once

// The services of the whole run: built once by the start-up, handed by reference to
// the route modules and through them to the screens. UI thread only.
//
// It opens the preference file here, once, and loads the settings records from it;
// an edit of a record is saved back at once. What the options hand in (the tests'
// fakes) must outlive it; what they leave null it builds and owns.

#include "base/app_roots.h"
#include "base/config/sp_storage.h"
#include "base/network_settings.h"

#include <memory>

namespace app {
class AppConfigBloc;
class ConnectivityMonitor;
}  // namespace app

namespace cloud {
class SecureTokenStorage;
class ThingsboardClient;
}  // namespace cloud

namespace client {

class Clock;
class DeviceDatabase;
class FloorPlanImageLoader;
class HttpTransport;
class LoginState;
class MediaPlayerFactory;
class NativeData;
class PictureFileWriter;
class SecureStore;
class TbClientService;
class UrlLauncher;
class WifiScanner;
class WyApiClient;
class WyDeviceRepository;

struct AppServicesOptions {
    AppRoots roots = AppRoots::standard();                // the preference file lies in its app-support folder
    QLocale systemLocale = app::systemPreferredLocale();  // seeds the language of a first run
    SecureStore* secureStore = nullptr;                   // null: the system keychain
    UrlLauncher* urlLauncher = nullptr;                   // null: one that opens nothing
    MediaPlayerFactory* mediaPlayers = nullptr;           // null: players that play nothing
    Clock* clock = nullptr;                               // null: the system clock
    app::ConnectivityMonitor* monitor = nullptr;          // null: the platform's
    LoginState* login = nullptr;                          // null: the cloud login state
    NativeData* nativeData = nullptr;                     // null: the run's native bridge
    WifiScanner* wifiScanner = nullptr;                   // null: NetworkManager's
};

class AppServices final {
public:
    explicit AppServices(AppServicesOptions options = {});
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    [[nodiscard]] const AppRoots& roots() const { return _roots; }
    // The preference file, already open, with the configuration store over it.
    [[nodiscard]] app::SpStorage& storage() { return _storage; }
    [[nodiscard]] PreferenceStore& preferences() { return _storage.store(); }
    [[nodiscard]] SecureStore& secureStore() { return *_secure; }
    [[nodiscard]] SharedNetworkSettings& network() { return _network; }
    [[nodiscard]] Clock& clock() { return _clock; }
    [[nodiscard]] app::ConnectivityMonitor& connectivity() { return *_monitor; }
    [[nodiscard]] app::AppConfigBloc& config() { return *_config; }
    // Opens web and mail addresses in the desktop's programs.
    [[nodiscard]] UrlLauncher& urlLauncher() { return *_urlLauncher; }
    // Builds the video page's players.
    [[nodiscard]] MediaPlayerFactory& mediaPlayers() { return *_mediaPlayers; }
    // The native data library's commands and progress streams (export and sync).
    [[nodiscard]] NativeData& nativeData() { return *_nativeData; }
    // Whether the user is logged in, as the shell and the guards follow it: the cloud
    // login state unless the options handed another.
    [[nodiscard]] LoginState& login() { return *_login; }
    // The cloud login state, with the user, the dictionaries and the single sign-on.
    [[nodiscard]] TbClientService& tbClient() { return *_tbClient; }
    // The saved-instrument database "main.db" of the run.
    [[nodiscard]] DeviceDatabase& deviceDatabase() { return *_deviceDatabase; }
    // The platform's Wi-Fi scanning, for the hotspot source and the scan dialog.
    [[nodiscard]] WifiScanner& wifiScanner() { return *_wifiScanner; }

    // The one HTTP transport of the run, under both clients and every download.
    [[nodiscard]] HttpTransport& transport() { return *_transport; }
    // The one instrument RPC client and the one cloud client of the run (the login
    // state's).
    [[nodiscard]] WyApiClient& instrument() { return *_instrument; }
    [[nodiscard]] cloud::ThingsboardClient& cloud();
    // The one writer of camera pictures under the documents folder.
    [[nodiscard]] PictureFileWriter& pictureWriter() { return *_pictureWriter; }

    // The saved-instrument store of the run ("main.db"), made at first use with the
    // network settings of that moment. It outlives every screen, so work a closed
    // screen left running never reaches a destroyed store.
    [[nodiscard]] WyDeviceRepository& deviceRepository();
    // The one loader and cache of floor-plan pictures, made at first use.
    [[nodiscard]] FloorPlanImageLoader& floorPlanImages();

private:
    void _buildClients();

    AppRoots _roots;
    app::SpStorage _storage;
    std::unique_ptr<SecureStore> _ownSecure;
    SecureStore* _secure;
    SharedNetworkSettings _network;
    Clock& _clock;
    std::unique_ptr<app::ConnectivityMonitor> _ownMonitor;
    app::ConnectivityMonitor* _monitor;
    std::unique_ptr<UrlLauncher> _ownUrlLauncher;
    UrlLauncher* _urlLauncher = nullptr;
    std::unique_ptr<MediaPlayerFactory> _ownMediaPlayers;
    MediaPlayerFactory* _mediaPlayers = nullptr;
    std::unique_ptr<NativeData> _ownNativeData;
    NativeData* _nativeData = nullptr;
    std::unique_ptr<WifiScanner> _ownWifiScanner;
    WifiScanner* _wifiScanner = nullptr;
    std::unique_ptr<DeviceDatabase> _deviceDatabase;
    std::unique_ptr<app::AppConfigBloc> _config;
    LoginState* _handedLogin;
    LoginState* _login = nullptr;
    // Destroyed first: the clients hold references to everything above, the
    // instrument client to the login state, its cloud relay.
    std::unique_ptr<HttpTransport> _transport;
    std::unique_ptr<cloud::SecureTokenStorage> _tokens;
    std::unique_ptr<TbClientService> _tbClient;
    std::unique_ptr<WyApiClient> _instrument;
    std::unique_ptr<WyDeviceRepository> _deviceRepository;
    std::unique_ptr<PictureFileWriter> _pictureWriter;
    std::unique_ptr<FloorPlanImageLoader> _floorPlanImages;
};

}  // namespace client
