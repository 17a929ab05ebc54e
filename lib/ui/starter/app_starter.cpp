/*
 * Wires the services, the start controller and the page tree together and carries the start to its
 * first page. run() puts the tree into the content widget and then starts the controller. A loaded
 * configuration is published to the services; success starts the media engine and native bridge
 * before choosing a route, and failure goes to the error page. Options left empty get desktop
 * defaults, while services and a repo passed in are used but not owned.
 */
#include "ui/starter/app_starter.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/config/app_config_bloc.h"
#include "base/log.h"
#include "services/media_player_library.h"
#include "ui/components/desktop_url_launcher.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/router.h"
#include "ui/starter/agreement_page.h"
#include "ui/starter/global_error.h"
#include "ui/starter/media_engine.h"
#include "ui/starter/native_bridge_start.h"
#include "ui/starter/pavonis_start_repo.h"
#include "ui/starter/start_duration.h"
#include "ui/starter/terms_acceptance.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <exception>

namespace shell {
namespace {

client::AppServicesOptions desktopServicesOptions()
{
    client::AppServicesOptions options;
    options.urlLauncher = &client::DesktopUrlLauncher::instance();
    // Static because the options carry only its address, which must stay valid after this function
    // returns.
    static client::LibraryMediaPlayers players;
    options.mediaPlayers = &players;
    return options;
}

}  // namespace

// Members initialise in declaration order, so _ownServices must be declared before _services, and
// _options before _assets.
AppStarter::AppStarter(QWidget* window, QWidget* content, AppStarterOptions options, client::AppServices* services)
    : QObject(content),
      _window(window),
      _content(content),
      _options(std::move(options)),
      _ownServices(services ? nullptr : std::make_unique<client::AppServices>(desktopServicesOptions())),
      _services(services ? services : _ownServices.get()),
      _assets(_options.assetRoot)
{
    if (_options.nativeLibraryPath.isEmpty())
        _options.nativeLibraryPath = defaultNativeLibraryPath();
    if (!_options.exitProcess)
        _options.exitProcess = [](int code) { QCoreApplication::exit(code); };
    if (!_options.processAgeMs)
        _options.processAgeMs = processAgeMs;
    if (!_options.repo)
        _ownRepo = std::make_unique<PavonisStartRepo>(window, *_services);
    _repo = _options.repo ? _options.repo : _ownRepo.get();
    _controller = std::make_unique<StartupController>(*_repo, _services->clock());
}

// Deletes the page tree before the members go, since its pages hold references to the services and
// the controller.
AppStarter::~AppStarter()
{
    delete _root.data();
}

void AppStarter::run()
{
    // A second call does nothing while the tree exists.
    if (_root || !_content)
        return;
    StartPages pages;
    pages.splash = [this] { return new PavonisSplash(*_controller, *this, _services->clock()); };
    // router() reads _root, so this factory may run only after the assignment below, not while
    // Pavonis3 is being constructed.
    pages.agreement = [this] {
        return new AgreementPage(_assets, _services->preferences(), router(), _options.exitProcess);
    };
    // The splash listens before the start runs, so it sees every state.
    _root = new Pavonis3(*_services, std::move(pages), _content);
    // A widget takes only one layout, so an existing one is reused.
    auto* layout = _content->layout() ? _content->layout() : new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    StartDurationLine::watch(_window, _options.processAgeMs);
    runGuarded(_controller->startApp());
}

// Valid only after run() has created the tree and while the tree exists.
Router& AppStarter::router() const
{
    return _root->router();
}

// The start-duration line waits for the first frame (run()); the load's cost only
// times the splash.
void AppStarter::onLoaded(qint64, const app::AppConfig& config)
{
    _services->config().publish(config);
}

void AppStarter::onStartSuccess(const app::AppConfig&)
{
    runGuarded(_startSuccess());
}

void AppStarter::onStartFailed(const QString& error)
{
    router().go(QStringLiteral("/start_error"), error);
}

QCoro::Task<> AppStarter::_startSuccess()
{
    // Both are started before any navigation, so the page opened next finds them started.
    startMediaEngine();
    startNativeBridge(_options.nativeLibraryPath, *_services);

    const AgreementTexts texts = startupAgreementTexts(_assets);
    const QString target = agreementRoute(_services->preferences(), texts);
    if (_root)
        router().go(target);
    // Comes after go(), so the start route does not replace the requested screen.
    if (_root && _options.openScreen)
        openNamedScreen(router(), *_options.openScreen);
    // Nothing is awaited, but this makes the function a coroutine: an exception from a step above
    // is kept in the task given to runGuarded() instead of reaching the caller directly.
    co_return;
}

}  // namespace shell
