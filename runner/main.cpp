#include "app_delegate.h"
#include "engine_view_controller.h"
#include "main_app_window.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    // The web view and the video output share GL contexts; this must precede the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    MainAppWindow window;
    window.awakeFromNib();
    // The App shows the window itself once its frameless options are applied; the
    // runner shows it only to report an App that did not start.
    if (window.engine()->runApp(&window) != 0)
        window.show();
    return app.exec();
}
