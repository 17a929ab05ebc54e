#pragma once

#include "engine_plugin_registry.h"

#include <QLibrary>
#include <QString>
#include <QWidget>

// The engine's view: the window content that hosts the App, the plugin registry,
// and the App library loaded by absolute path.
class EngineViewController final : public QWidget {
    Q_OBJECT
public:
    // Loads the App library from `appLibraryPath` (default: beside the program).
    explicit EngineViewController(QString appLibraryPath = defaultAppLibraryPath());

    [[nodiscard]] static QString defaultAppLibraryPath();

    [[nodiscard]] EnginePluginRegistry& registry() { return _registry; }
    [[nodiscard]] bool appLoaded() const { return _entry != nullptr; }
    [[nodiscard]] const QString& loadError() const { return _loadError; }

    // Runs the App's entry point once; its value, or 1 when the App is missing.
    int runApp(QWidget* window);

private:
    EnginePluginRegistry _registry;
    QLibrary _library;
    shell::AppEntryFunction _entry = nullptr;
    QString _loadError;
    bool _ran = false;
};
