/*
 * Builds the route of the video page and settles which stream it opens: the stored preference if
 * there is one, else an RTSP address on the current hotspot host.
 */
#include "ui/pages/video/video_routes.h"

#include "services/app_services.h"
#include "ui/pages/video/video_player.h"

namespace client {

QString defaultVideoStreamUrl(const QString& hotspotHost)
{
    return QStringLiteral("rtsp://%1:554/live").arg(hotspotHost);
}

QString videoStreamUrl(AppServices& services)
{
    // Only a missing value leads to the default; the stored text itself is not checked here.
    if (const auto stored = services.preferences().getString(QString::fromLatin1(kVideoStreamKey)))
        return *stored;
    return defaultVideoStreamUrl(services.network().get().hotspotHost);
}

std::vector<shell::Route> videoRoutes(AppServices& services)
{
    // The page builder keeps a reference to `services`, which must therefore outlive the routes.
    return {
        // Read when the page opens, so an edited setting is used at once.
        shell::Route{QStringLiteral("wy_device_video"),
                     [&services](const shell::RouteState&) -> QWidget* {
                         return new VideoPlayer(videoStreamUrl(services), services.mediaPlayers(),
                                                services.network(), services.clock());
                     },
                     {}, false, {}},
    };
}

}  // namespace client
