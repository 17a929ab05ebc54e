#include "ui/pages/project/project_routes.h"

#include "ui/pages/project/project_list_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> projectRoutes(AppServices& services)
{
    return {
        shell::guarded(shell::pageRoute<ProjectListPage>("project_list"), shell::loggedInGuard(services)),
    };
}

}  // namespace client
