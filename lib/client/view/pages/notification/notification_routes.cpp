/*
 * Lists the notification inbox's single route, with page creation left to the shared pageRoute
 * helper.
 */
#include "client/view/pages/notification/notification_routes.h"

#include "client/view/pages/notification/notification_page.h"
#include "src/navigation/route_builders.h"

namespace client {

std::vector<shell::Route> notificationRoutes(AppServices& services)
{
    return {
        shell::pageRoute<NotificationPage>("notification"),
    };
}

}  // namespace client
