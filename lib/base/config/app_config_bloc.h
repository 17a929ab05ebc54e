#pragma once

// The single app-wide holder of the current AppConfig. Each switch writes the record
// and publishes the new value at once; publishing an equal value notifies nobody.

#include "base/config/app_config.h"
#include "base/config/connectivity_monitor.h"

#include <QObject>

namespace app {

class SpStorage;

class AppConfigBloc final : public QObject {
    Q_OBJECT
public:
    // Starts with AppConfig::initial() and follows `monitor` (not owned, may be null).
    AppConfigBloc(SpStorage& storage, ConnectivityMonitor* monitor, QObject* parent = nullptr);

    [[nodiscard]] const AppConfig& state() const { return _state; }

    // Start-up's loaded configuration; writes nothing.
    void publish(const AppConfig& config);

    void switchFontFamily(const QString& fontFamily);
    void switchThemeColor(ThemeColor color);
    void changeThemeMode(ThemeMode mode);
    void switchLanguage(l10n::Language language);
    void switchDebugMode(bool on);
    void switchAdvancedMode(bool on);

    // Stops following connectivity; the state stays readable.
    void close();

Q_SIGNALS:
    void stateChanged(const app::AppConfig& config);

private:
    void _switch(const AppConfigChange& change);
    void _onConnectivity(const ConnectivityList& kinds);

    SpStorage& _storage;
    QMetaObject::Connection _connectivity;
    AppConfig _state = AppConfig::initial();
};

}  // namespace app
