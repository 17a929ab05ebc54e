/*
 * Accepts web links with a host and mail links with an address, and opens a URL through
 * QDesktopServices without repeating that check.
 */
#include "ui/components/desktop_url_launcher.h"

#include <QDesktopServices>

namespace client {

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    // QUrl gives the scheme in lower case, so "HTTP:" matches too.
    const QString scheme = url.scheme();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

DesktopUrlLauncher& DesktopUrlLauncher::instance()
{
    static DesktopUrlLauncher launcher;
    return launcher;
}

}  // namespace client
