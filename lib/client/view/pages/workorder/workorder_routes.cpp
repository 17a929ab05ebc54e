/*
 * Lists the work order list's single route, wrapped in a login guard built from the shared
 * services.
 */
#include "client/view/pages/workorder/workorder_routes.h"

#include "client/view/pages/workorder/workorder_list_page.h"
#include "src/navigation/route_builders.h"

namespace client {

std::vector<shell::Route> workorderRoutes(AppServices& services)
{
    return {
        shell::guarded(shell::pageRoute<WorkorderListPage>("workorder"), shell::loggedInGuard(services)),
    };
}

}  // namespace client
