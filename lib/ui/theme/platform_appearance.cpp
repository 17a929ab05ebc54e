#include "ui/theme/platform_appearance.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace app {
namespace {

bool paletteIsDark(const QPalette& p)
{
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

// The platform's own palette, also while the application has put its theme's palette
// in place: that one is set aside for the reading and put back at once.
QPalette platformPalette()
{
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return QGuiApplication::palette();
    const QPalette ours = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    const QPalette platform = QGuiApplication::palette();
    QGuiApplication::setPalette(ours);
    return platform;
}

}  // namespace

PlatformAppearance& PlatformAppearance::system()
{
    // Made on first use, before the first theme is applied; lives for the whole run.
    static auto* appearance = new QtPlatformAppearance(QCoreApplication::instance());
    return *appearance;
}

QtPlatformAppearance::QtPlatformAppearance(QObject* parent)
    : PlatformAppearance(parent), _dark(paletteIsDark(platformPalette()))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool QtPlatformAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // The platform sends one theme change to every window: read once, after them all.
    if (event->type() == QEvent::ThemeChange && !_rereadPending) {
        _rereadPending = true;
        QMetaObject::invokeMethod(this, &QtPlatformAppearance::_reread, Qt::QueuedConnection);
    }
    return PlatformAppearance::eventFilter(watched, event);
}

void QtPlatformAppearance::_reread()
{
    _rereadPending = false;
    const bool dark = paletteIsDark(platformPalette());
    if (dark == _dark)
        return;
    _dark = dark;
    Q_EMIT changed(_dark);
}

}  // namespace app
