#include "ui/starter/window_setup.h"

#include "ui/shell/window_resize_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace shell {

void applyDesktopWindowOptions(QWidget* window)
{
    if (!window)
        return;
    // Our own title bar draws the window buttons.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->setWindowState(window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->resize(kWindowWidth, kWindowHeight);
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->setMinimumSize(kWindowMinWidth, kWindowMinHeight);
    // Without the native frame the window needs edges of its own to be resized by.
    WindowResizeFrame::install(window);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace shell
