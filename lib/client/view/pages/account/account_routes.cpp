/*
 * Declares the account tab's single route, whose builder makes a new UserPage on each call.
 */
#include "client/view/pages/account/account_routes.h"

#include "client/view/pages/account/user_page.h"
#include "src/navigation/route_builders.h"

namespace client {

std::vector<shell::Route> accountRoutes(AppServices& services)
{
    // The builder holds services by reference, so the services must outlive the route.
    return {
        shell::Route{QStringLiteral("account"),
                     [&services](const shell::RouteState&) -> QWidget* { return new UserPage(services); }, {}, false,
                     {}},
    };
}

}  // namespace client
