#include "main_app_window.h"

#include "engine_view_controller.h"
#include "generated_plugin_registrant.h"

MainAppWindow::MainAppWindow(QString appLibraryPath) : _appLibraryPath(std::move(appLibraryPath))
{
    // The frame the window starts with; the App sets its own size at start-up.
    resize(920, 680);
}

void MainAppWindow::awakeFromNib()
{
    if (_engine)
        return;
    auto* controller = _appLibraryPath.isEmpty() ? new EngineViewController()
                                                 : new EngineViewController(_appLibraryPath);
    const QRect frame = geometry();
    setCentralWidget(controller);
    setGeometry(frame);
    update();
    _engine = controller;
    registerGeneratedPlugins(controller->registry());
    Q_EMIT awoken();
}
