#include "ui/pages/workorder/workorder_routes.h"

#include "ui/pages/workorder/workorder_list_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> workorderRoutes(AppServices& services)
{
    return {
        shell::guarded(shell::pageRoute<WorkorderListPage>("workorder"), shell::loggedInGuard(services)),
    };
}

}  // namespace client
