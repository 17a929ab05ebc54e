/*
 * Registers the single route "notification" with the shell, bound to NotificationPage and the
 * app's services.
 */
#include "ui/pages/notification/notification_routes.h"

#include "ui/pages/notification/notification_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> notificationRoutes(AppServices& services)
{
    return {
        shell::servicesPageRoute<NotificationPage>("notification", services),
    };
}

}  // namespace client
