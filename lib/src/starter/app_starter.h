#pragma once

// The application's start definition and composition root: the preference store,
// the configuration holder, the login state, the root view with its router and the
// start controller, and the three reactions to the start.

#include "app/config/app_config_bloc.h"
#include "app/config/sp_storage.h"
#include "src/navigation/login_state.h"
#include "src/starter/asset_store.h"
#include "src/starter/pavonis_splash.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace client {
class Clock;
}

namespace shell {

class Pavonis3;
class Router;

struct AppStarterOptions {
    QString preferencePath = client::PreferenceStore::defaultPath();
    QLocale systemLocale = app::systemPreferredLocale();
    QString nativeLibraryPath;                          // empty: beside the program
    QString assetRoot = QStringLiteral(":");
    client::Clock* clock = nullptr;                     // null: the system clock
    app::ConnectivityMonitor* monitor = nullptr;        // null: the platform's
    LoginState* login = nullptr;                        // null: one of its own
    StartRepo* repo = nullptr;                          // null: PavonisStartRepo
    std::function<void(int)> exitProcess;               // null: QCoreApplication::exit
};

class AppStarter final : public QObject, public StartupReactions {
    Q_OBJECT
public:
    // `window` is the main window, `content` the view the App fills.
    AppStarter(QWidget* window, QWidget* content, AppStarterOptions options = {});
    ~AppStarter() override;

    // Builds the root view into the content view and starts the start-up.
    void run();

    void onLoaded(qint64 cost, const app::AppConfig& config) override;
    void onStartSuccess(const app::AppConfig& config) override;
    void onStartFailed(const QString& error) override;

    [[nodiscard]] Router& router() const;
    [[nodiscard]] app::AppConfigBloc& config() { return *_config; }
    [[nodiscard]] app::SpStorage& storage() { return _storage; }
    [[nodiscard]] LoginState& login() { return *_login; }
    [[nodiscard]] StartupController& controller() { return *_controller; }

private:
    QCoro::Task<> _startSuccess();
    [[nodiscard]] QString _videoStreamUrl();

    QPointer<QWidget> _window;
    QPointer<QWidget> _content;
    AppStarterOptions _options;
    client::Clock& _clock;
    app::SpStorage _storage;
    AssetStore _assets;
    std::unique_ptr<app::ConnectivityMonitor> _ownMonitor;
    app::ConnectivityMonitor* _monitor;
    std::unique_ptr<LoginState> _ownLogin;
    LoginState* _login;
    std::unique_ptr<StartRepo> _ownRepo;
    StartRepo* _repo;
    std::unique_ptr<app::AppConfigBloc> _config;
    std::unique_ptr<StartupController> _controller;
    QPointer<Pavonis3> _root;
};

}  // namespace shell
