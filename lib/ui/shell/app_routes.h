#pragma once

// The route table and the pushable screens, assembled here from the route modules:
// each area declares its routes and screens next to its pages, and a new page is one
// entry in its area's module. The start-up's pages sit at the root; every other route
// shows inside the shell.

#include "ui/shell/app_tab.h"
#include "ui/shell/route.h"
#include "ui/shell/screen_factory.h"
#include "ui/starter/starter_routes.h"

namespace client {
class AppServices;
}

namespace shell {

inline constexpr const char* kInitialLocation = "/splash";

struct AppRouteTable {
    Route root;                        // "/"
    std::vector<ScreenEntry> screens;  // every module's pushable screens
};

// The services must outlive the routes and the screens.
[[nodiscard]] AppRouteTable buildAppRoutes(client::AppServices& services, StartPages start);

// The screen a main tab opens, over the run's services.
[[nodiscard]] QWidget* buildTabPage(AppTab tab, client::AppServices& services);

}  // namespace shell
