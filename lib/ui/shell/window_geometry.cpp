/*
 * Stores a window's geometry as text under one preference key and applies it again at the next
 * start. keepWindowGeometry() restores first, then leaves a keeper object on the window that saves
 * from its events and at quit.
 */
#include "ui/shell/window_geometry.h"

#include "base/preference_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace shell {
namespace {

// Owned by the window it watches. The filter sees a close before the window handles it, while the
// window is still visible and can be saved.
class GeometryKeeper final : public QObject {
public:
    GeometryKeeper(QWidget* window, client::PreferenceStore& preferences)
        : QObject(window), _window(window), _preferences(preferences)
    {
        window->installEventFilter(this);
        // Quitting from code closes no window.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { _save(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _window && (event->type() == QEvent::Close || event->type() == QEvent::Hide))
            _save();
        return QObject::eventFilter(watched, event);
    }

private:
    void _save()
    {
        // An invisible window is skipped, so quitting after a close keeps what the close stored.
        // Base64 turns the binary geometry into plain ASCII for the string store.
        if (_window && _window->isVisible())
            (void)_preferences.setString(QString::fromLatin1(kWindowGeometryKey),
                                         QString::fromLatin1(_window->saveGeometry().toBase64()));
    }

    QPointer<QWidget> _window;
    client::PreferenceStore& _preferences;
};

}  // namespace

void keepWindowGeometry(QWidget* window, client::PreferenceStore& preferences)
{
    if (!window)
        return;
    if (const auto kept = preferences.getString(QString::fromLatin1(kWindowGeometryKey)))
        (void)window->restoreGeometry(QByteArray::fromBase64(kept->toLatin1()));
    new GeometryKeeper(window, preferences);
}

}  // namespace shell
