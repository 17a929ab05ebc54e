#pragma once

// The load behind the splash: window set-up, the preference store, the login
// restore (not awaited), the stored configuration and the current connectivity.

#include "ui/starter/startup_controller.h"

#include <QPointer>
#include <QWidget>

namespace client {
class AppServices;
}

namespace shell {

class PavonisStartRepo final : public StartRepo {
public:
    PavonisStartRepo(QWidget* window, client::AppServices& services);

    [[nodiscard]] QCoro::Task<app::AppConfig> initApp() override;
    void initDb();

private:
    QPointer<QWidget> _window;
    client::AppServices& _services;
};

}  // namespace shell
