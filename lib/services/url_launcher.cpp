/*
 * Joins the launcher's two steps into one call; a refused address never reaches launch().
 */
#include "services/url_launcher.h"

#include "base/log.h"

namespace client {

bool launchUrl(UrlLauncher& launcher, const QUrl& url)
{
    if (launcher.canLaunch(url) && launcher.launch(url))
        return true;
    consolePrint(QStringLiteral("Could not launch ") + url.toString());
    return false;
}

}  // namespace client
