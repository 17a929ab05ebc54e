#include "ui/pages/account/account_routes.h"

#include "ui/pages/account/user_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> accountRoutes(AppServices& services)
{
    return {
        shell::Route{QStringLiteral("account"),
                     [&services](const shell::RouteState&) -> QWidget* { return new UserPage(services); }, {}, false,
                     {}},
    };
}

}  // namespace client
