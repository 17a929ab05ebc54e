#pragma once

// The load behind the splash: window set-up, the preference store, the login
// restore (not awaited), the stored configuration and the current connectivity.

#include "src/starter/startup_controller.h"

#include <QPointer>
#include <QWidget>

namespace app {
class ConnectivityMonitor;
class SpStorage;
}  // namespace app

namespace shell {

class LoginState;

class PavonisStartRepo final : public StartRepo {
public:
    PavonisStartRepo(QWidget* window, app::SpStorage& storage, LoginState& login, app::ConnectivityMonitor& monitor);

    [[nodiscard]] QCoro::Task<app::AppConfig> initApp() override;
    void initDb();

private:
    QPointer<QWidget> _window;
    app::SpStorage& _storage;
    LoginState& _login;
    app::ConnectivityMonitor& _monitor;
};

}  // namespace shell
