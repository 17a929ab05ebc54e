/*
 * Puts the application together and drives its start. Construction fills gaps in the options with
 * defaults of its own; run() builds the root view, whose splash gets this object and the start-up
 * controller, and then starts that controller. The outcome arrives through onLoaded,
 * onStartSuccess and onStartFailed, which publish the configuration and navigate either to the
 * route chosen by the agreement check or to the error page.
 */
#include "src/starter/app_starter.h"

#include "client/common/async.h"
#include "client/common/clock.h"
#include "client/common/log.h"
#include "client/common/network_settings.h"
#include "src/navigation/pavonis3.h"
#include "src/navigation/router.h"
#include "src/starter/agreement_page.h"
#include "src/starter/global_error.h"
#include "src/starter/media_engine.h"
#include "src/starter/native_bridge_start.h"
#include "src/starter/pavonis_start_repo.h"
#include "src/starter/terms_acceptance.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <exception>

namespace shell {

// The later initialisers and the body read the member _options, as the parameter has been moved
// from by then.
AppStarter::AppStarter(QWidget* window, QWidget* content, AppStarterOptions options)
    : QObject(content),
      _window(window),
      _content(content),
      _options(std::move(options)),
      _clock(_options.clock ? *_options.clock : client::Clock::system()),
      _storage(_options.preferencePath, _options.systemLocale),
      _assets(_options.assetRoot)
{
    if (_options.nativeLibraryPath.isEmpty())
        _options.nativeLibraryPath = defaultNativeLibraryPath();
    if (!_options.exitProcess)
        _options.exitProcess = [](int code) { QCoreApplication::exit(code); };
    if (!_options.monitor)
        _ownMonitor = std::make_unique<app::SystemConnectivityMonitor>();
    _monitor = _options.monitor ? _options.monitor : _ownMonitor.get();
    if (!_options.login)
        _ownLogin = std::make_unique<LoginState>();
    _login = _options.login ? _options.login : _ownLogin.get();
    // Comes after the monitor and the login because the default repo is built on both.
    if (!_options.repo)
        _ownRepo = std::make_unique<PavonisStartRepo>(window, _storage, *_login, *_monitor);
    _repo = _options.repo ? _options.repo : _ownRepo.get();
    _config = std::make_unique<app::AppConfigBloc>(_storage, _monitor);
    _controller = std::make_unique<StartupController>(*_repo, _clock);
}

AppStarter::~AppStarter()
{
    // The view goes before the members its route context points to, which are destroyed only after
    // this body.
    delete _root.data();
}

void AppStarter::run()
{
    if (_root || !_content)
        return;
    AppRouteContext context;
    context.login = _login;
    context.config = _config.get();
    context.splash = [this] { return new PavonisSplash(*_controller, *this, _clock); };
    context.agreement = [this] {
        // initSp() comes before store() wherever this class uses the store.
        _storage.initSp();
        return new AgreementPage(_assets, _storage.store(), router(), _options.exitProcess);
    };
    context.videoStreamUrl = [this] { return _videoStreamUrl(); };
    // The splash listens before the start runs, so it sees every state.
    _root = new Pavonis3(std::move(context), _content);
    auto* layout = _content->layout() ? _content->layout() : new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    runGuarded(_controller->startApp());
}

Router& AppStarter::router() const
{
    return _root->router();
}

void AppStarter::onLoaded(qint64 cost, const app::AppConfig& config)
{
    client::consolePrint(QStringLiteral("App启动耗时:%1 ms").arg(cost));
    _config->publish(config);
}

void AppStarter::onStartSuccess(const app::AppConfig&)
{
    runGuarded(_startSuccess());
}

void AppStarter::onStartFailed(const QString& error)
{
    // The text goes along with the navigation, for the error page's builder to pick up.
    router().go(QStringLiteral("/start_error"), error);
}

QCoro::Task<> AppStarter::_startSuccess()
{
    // An engine that throws a standard exception is only logged; the start goes on.
    try {
        initMediaEngine();
    } catch (const std::exception& e) {
        client::consolePrint(QString::fromLatin1(kMediaEngineName) + QStringLiteral(" 初始化失败: ")
                             + QString::fromUtf8(e.what()));
    }
    // Not awaited, so the agreement step below does not depend on its end.
    runGuarded(initializeNative(_options.nativeLibraryPath));

    _storage.initSp();
    const AgreementTexts texts = startupAgreementTexts(_assets);
    const QString target = agreementRoute(_storage.store(), texts);
    // The view may be gone by now, and router() dereferences it.
    if (_root)
        router().go(target);
    co_return;
}

QString AppStarter::_videoStreamUrl()
{
    _storage.initSp();
    client::PreferenceStore& prefs = _storage.store();
    // A stored address wins; otherwise the default follows the hotspot host loaded from the same
    // preferences.
    if (const auto stored = prefs.getString(QString::fromLatin1(kVideoStreamKey)))
        return *stored;
    return defaultVideoStreamUrl(client::NetworkSettings::load(prefs.settings()).hotspotHost);
}

}  // namespace shell
