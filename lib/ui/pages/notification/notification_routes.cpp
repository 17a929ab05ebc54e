#include "ui/pages/notification/notification_routes.h"

#include "ui/pages/notification/notification_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> notificationRoutes(AppServices& services)
{
    return {
        shell::pageRoute<NotificationPage>("notification"),
    };
}

}  // namespace client
