/*
 * Builds the two about routes, about_app and about_me, and hands both page builders the same
 * services reference.
 */
#include "ui/about/about_routes.h"

#include "ui/about/about_app_page.h"
#include "ui/about/about_me_page.h"
#include "ui/shell/route_builders.h"

namespace app {

std::vector<shell::Route> aboutRoutes(client::AppServices& services)
{
    return {
        shell::servicesPageRoute<AboutAppPage>("about_app", services),
        shell::servicesPageRoute<AboutMePage>("about_me", services),
    };
}

}  // namespace app
