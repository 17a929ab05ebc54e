#pragma once

// The route table, assembled here from the route modules: each area declares its
// routes next to its pages, and a new page is one route in its area's module. The
// start-up's pages sit at the root; every other route shows inside the shell.

#include "ui/shell/app_tab.h"
#include "ui/shell/route.h"
#include "ui/starter/starter_routes.h"

namespace client {
class AppServices;
}

namespace shell {

inline constexpr const char* kInitialLocation = "/splash";

// The root route "/"; the services must outlive the routes.
[[nodiscard]] Route buildAppRoutes(client::AppServices& services, StartPages start);

// The screen a main tab opens, over the run's services.
[[nodiscard]] QWidget* buildTabPage(AppTab tab, client::AppServices& services);

}  // namespace shell
