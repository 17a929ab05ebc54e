/*
 * Gathers the configuration the start-up hands on. The load queues the window set-up, initialises
 * the storage, starts the login restore and reads the stored values, then suspends only for the
 * connectivity check. Standard exceptions from window or login are printed and do not fail it.
 */
#include "ui/starter/pavonis_start_repo.h"

#include "base/config/connectivity_monitor.h"
#include "base/config/sp_storage.h"
#include "base/log.h"
#include "base/login_state.h"
#include "services/app_services.h"
#include "ui/shell/window_geometry.h"
#include "ui/starter/global_error.h"
#include "ui/starter/window_setup.h"

#include <exception>

namespace shell {
namespace {

// Catches inside the coroutine because initApp drops the task, where an exception would go unseen.
QCoro::Task<> restoreLogin(client::LoginState& login)
{
    try {
        co_await login.initialize();
    } catch (const std::exception& e) {
        client::consolePrint(QStringLiteral("TbClientService 初始化失败: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

PavonisStartRepo::PavonisStartRepo(QWidget* window, client::AppServices& services)
    : _window(window), _services(services)
{
}

void PavonisStartRepo::initDb()
{
    _services.storage().initSp();
}

QCoro::Task<app::AppConfig> PavonisStartRepo::initApp()
{
    // Not waited for: applied once the window is ready, in a later turn.
    if (_window) {
        // The window is also the context object, so the queued call is dropped if the window is
        // destroyed first.
        QMetaObject::invokeMethod(
            _window,
            [window = _window, &preferences = _services.preferences()] {
                try {
                    applyDesktopWindowOptions(window);
                    keepWindowGeometry(window, preferences);
                } catch (const std::exception& e) {
                    onGlobalError(QString::fromUtf8(e.what()));
                }
            },
            Qt::QueuedConnection);
    }
    _services.storage().initSp();
    initDb();
    restoreLogin(_services.login());  // eager; never awaited

    const app::AppConfigPo po = _services.storage().configStore().read();
    const app::ConnectivityList kinds = co_await _services.connectivity().checkConnectivity();

    app::AppConfig config = app::AppConfig::fromPo(po);
    // The first kind listed wins; an empty list leaves netConnect as fromPo set it.
    if (!kinds.isEmpty())
        config = config.copyWith({.netConnect = kinds.first()});
    co_return config;
}

}  // namespace shell
