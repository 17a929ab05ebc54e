/*
 * Builds the route list for the two about pages, both top-level entries that get no children here.
 */
#include "app/about/about_routes.h"

#include "app/about/about_app_page.h"
#include "app/about/about_me_page.h"
#include "src/navigation/route_builders.h"

namespace app {

std::vector<shell::Route> aboutRoutes(client::AppServices& services)
{
    return {
        shell::pageRoute<AboutAppPage>("about_app"),
        shell::pageRoute<AboutMePage>("about_me"),
    };
}

}  // namespace app
