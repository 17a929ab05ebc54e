/*
 * Loads the App's shared library in the constructor, resolves its entry function, and calls it
 * from runApp() with a host structure that points to the window, this view and the plugin
 * registry. A loading failure is kept as text, which runApp() prints and shows in the view.
 */
#include "engine_view_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

EngineViewController::EngineViewController(QString appLibraryPath)
{
    setObjectName(QStringLiteral("engineView"));
    // QLibrary may search system locations for a name that is not absolute, so such a path is
    // refused before loading.
    if (!QDir::isAbsolutePath(appLibraryPath)) {
        _loadError = QStringLiteral("App library path is not absolute: %1").arg(appLibraryPath);
        return;
    }
    _library.setFileName(appLibraryPath);
    if (!_library.load()) {
        _loadError = _library.errorString();
        return;
    }
    _entry = reinterpret_cast<shell::AppEntryFunction>(_library.resolve(shell::kAppEntryPoint));
    if (!_entry)
        _loadError = QStringLiteral("App library has no entry point: %1").arg(appLibraryPath);
}

QString EngineViewController::defaultAppLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libquorvane_app.so");
}

int EngineViewController::runApp(QWidget* window)
{
    if (_ran)
        return 0;
    // Set before the entry call, so a nested or later call returns 0 without starting the App
    // again.
    _ran = true;
    if (!_entry) {
        std::fprintf(stderr, "cannot start the App: %s\n", qPrintable(_loadError));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("The application library could not be loaded.\n%1").arg(_loadError), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return 1;
    }
    shell::AppHost host{window, this, &_registry, {}};
#ifdef QUORVANE_OPEN_OPTION
    host.arguments = QCoreApplication::arguments();
#endif
    return _entry(&host);
}
