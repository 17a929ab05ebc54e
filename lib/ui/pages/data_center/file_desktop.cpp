/*
 * Hands a file to other programs without waiting for them: share() starts a mail composer, and
 * reveal() asks the file manager over D-Bus. reveal() opens the containing folder instead when
 * there is no session bus, when the call fails or when no answer comes in time.
 */
#include "ui/pages/data_center/file_desktop.h"

#include "services/url_launcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace client {

std::optional<QString> MailShareService::share(const QString& path, const QString& text, QRect)
{
    const QStringList arguments{QStringLiteral("--subject"), text, QStringLiteral("--attach"), path};
    // Success means only that the process started; whether a mail was sent is not known here.
    if (!QProcess::startDetached(QStringLiteral("xdg-email"), arguments))
        return QStringLiteral("xdg-email could not be started");
    return std::nullopt;
}

MailShareService& MailShareService::instance()
{
    static MailShareService service;
    return service;
}

void DesktopFileRevealer::reveal(const QString& path)
{
    // The reply may come after this object is gone, so the callback holds the launcher's address
    // and a copy of the folder instead of this. The launcher must outlive a pending call, which
    // times out after 3 seconds.
    UrlLauncher* launcher = &_launcher;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        launcher->launch(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Not awaited on the screen: a file manager that is slow to answer must not hold it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [launcher, folder](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             launcher->launch(folder);
                         done->deleteLater();
                     });
}

}  // namespace client
