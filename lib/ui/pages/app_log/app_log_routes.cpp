/*
 * Supplies the route that opens the log viewer: a single "app_log" entry that builds AppLogPage.
 */
#include "ui/pages/app_log/app_log_routes.h"

#include "ui/pages/app_log/app_log_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> appLogRoutes(AppServices& services)
{
    return {
        shell::servicesPageRoute<AppLogPage>("app_log", services),
    };
}

}  // namespace client
