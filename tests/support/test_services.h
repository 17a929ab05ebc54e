#pragma once

// The run's services over fakes: temporary app-support and documents folders with a
// preference file holding loopback network settings, an in-memory secure store, a fake clock, a connectivity monitor and a login
// state the test sets (or the cloud login state itself). Anything a test writes to the preference file before build()
// is what the services load.

#include "base/network_settings.h"
#include "services/app_services.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_media_player.h"
#include "support/fake_native_data.h"
#include "support/fake_secure_store.h"
#include "support/fake_url_launcher.h"
#include "support/fake_wifi_scanner.h"
#include "support/settable_login_state.h"
#include "support/temp_roots.h"

#include <QLocale>

#include <memory>

namespace support {

// Every outside address on loopback, and the sources that would look outside off.
[[nodiscard]] client::NetworkSettings loopbackNetworkSettings();

class TestServices {
public:
    // Writes loopbackNetworkSettings() into a new preference file; builds nothing yet.
    explicit TestServices(QLocale systemLocale = QLocale(QStringLiteral("en_US")));
    ~TestServices();

    [[nodiscard]] const client::AppRoots& roots() const { return _temp.roots; }
    [[nodiscard]] QString preferencePath() const;

    // Builds the services on first use; later calls give the same ones.
    client::AppServices& build();
    client::AppServices& operator*() { return build(); }
    client::AppServices* operator->() { return &build(); }

private:
    TempRoots _temp;
    QLocale _systemLocale;

public:
    FakeClock clock;
    FakeSecureStore secure;
    FakeConnectivityMonitor monitor;
    FakeUrlLauncher urlLauncher;
    FakeMediaPlayers mediaPlayers;
    FakeNativeData nativeData;
    FakeWifiScanner wifiScanner;
    client::SettableLoginState login;
    // Another login state to build with in place of `login`; it must outlive the services.
    client::LoginState* otherLogin = nullptr;
    // Build with the services' own cloud login state in place of `login`.
    bool cloudLogin = false;
    // Another native library to build with in place of `nativeData`; it must outlive the services.
    client::NativeData* otherNativeData = nullptr;

private:
    // Destroyed before the fakes it holds.
    std::unique_ptr<client::AppServices> _services;
};

}  // namespace support
