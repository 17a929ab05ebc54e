#pragma once

// The application's start definition and composition root: the services of the run,
// the root view with its router and the start controller, and the three reactions to
// the start.

#include "services/app_services.h"
#include "ui/starter/asset_store.h"
#include "ui/starter/open_option.h"
#include "ui/starter/pavonis_splash.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace app {
class AppConfigBloc;
}

namespace shell {

class Pavonis3;
class Router;

struct AppStarterOptions {
    QString nativeLibraryPath;             // empty: beside the program
    QString assetRoot = QStringLiteral(":");
    StartRepo* repo = nullptr;             // null: PavonisStartRepo
    std::function<void(int)> exitProcess;  // null: QCoreApplication::exit
    std::optional<OpenScreen> openScreen;  // pushed once the start-up has gone on
    std::function<qint64()> processAgeMs;  // null: since the kernel started the process
};

class AppStarter final : public QObject, public StartupReactions {
    Q_OBJECT
public:
    // `window` is the main window, `content` the view the App fills. `services` null:
    // the starter builds the run's own over the platform's stores; else it must
    // outlive the starter.
    AppStarter(QWidget* window, QWidget* content, AppStarterOptions options = {},
               client::AppServices* services = nullptr);
    ~AppStarter() override;

    // Builds the root view into the content view and starts the start-up.
    void run();

    void onLoaded(qint64 cost, const app::AppConfig& config) override;
    void onStartSuccess(const app::AppConfig& config) override;
    void onStartFailed(const QString& error) override;

    [[nodiscard]] Router& router() const;
    [[nodiscard]] client::AppServices& services() { return *_services; }
    [[nodiscard]] app::AppConfigBloc& config() { return _services->config(); }
    [[nodiscard]] StartupController& controller() { return *_controller; }

private:
    QCoro::Task<> _startSuccess();

    QPointer<QWidget> _window;
    QPointer<QWidget> _content;
    AppStarterOptions _options;
    std::unique_ptr<client::AppServices> _ownServices;
    client::AppServices* _services;
    AssetStore _assets;
    std::unique_ptr<StartRepo> _ownRepo;
    StartRepo* _repo;
    std::unique_ptr<StartupController> _controller;
    QPointer<Pavonis3> _root;
};

}  // namespace shell
