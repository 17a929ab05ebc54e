/*
 * Holds the current configuration and announces changes to it. A user's switch builds a changed
 * copy, writes it through the storage and then publishes it, while a connectivity report is
 * published without a write. Both paths end in publish(), which drops a value equal to the current
 * one.
 */
#include "base/config/app_config_bloc.h"

#include "base/config/sp_storage.h"
#include "base/log.h"

#include <exception>

namespace app {

AppConfigBloc::AppConfigBloc(SpStorage& storage, ConnectivityMonitor* monitor, QObject* parent)
    : QObject(parent), _storage(storage)
{
    if (monitor)
        _connectivity = connect(monitor, &ConnectivityMonitor::connectivityChanged, this,
                                &AppConfigBloc::_onConnectivity);
}

void AppConfigBloc::publish(const AppConfig& config)
{
    // Only the signal depends on this test: switching to the value already in force still writes
    // the record, since _switch() writes first.
    if (config == _state)
        return;
    // Assigned before the signal, so a slot that calls state() already sees the new value.
    _state = config;
    Q_EMIT stateChanged(_state);
}

void AppConfigBloc::switchFontFamily(const QString& fontFamily) { _switch({.fontFamily = fontFamily}); }
void AppConfigBloc::switchThemeColor(ThemeColor color) { _switch({.themeColor = color}); }
void AppConfigBloc::changeThemeMode(ThemeMode mode) { _switch({.themeMode = mode}); }
void AppConfigBloc::switchLanguage(l10n::Language language) { _switch({.language = language}); }
void AppConfigBloc::switchDebugMode(bool on) { _switch({.debugMode = on}); }
void AppConfigBloc::switchAdvancedMode(bool on) { _switch({.advancedMode = on}); }

void AppConfigBloc::close()
{
    disconnect(_connectivity);
}

void AppConfigBloc::_switch(const AppConfigChange& change)
{
    const AppConfig next = _state.copyWith(change);
    // The value is in force whatever the write does; a failure is only reported.
    try {
        // configStore() throws std::logic_error before initSp(); the handler below catches that
        // too, so an early switch still takes effect for this run.
        if (!_storage.configStore().write(next.toAppConfigPo()))
            client::warnLog(QStringLiteral("app-config could not be written; the change holds for this run"));
    } catch (const std::exception& e) {
        client::warnLog(QStringLiteral("app-config could not be written: %1").arg(QString::fromUtf8(e.what())));
    }
    publish(next);
}

void AppConfigBloc::_onConnectivity(const ConnectivityList& kinds)
{
    // An empty list means the platform cannot tell, so the last known kind stays.
    if (kinds.isEmpty())
        return;
    publish(_state.copyWith({.netConnect = kinds.first()}));
}

}  // namespace app
