/*
 * Builds the route tree and the list of screens by calling each function of kShellAreas with the
 * services and moving what it returns into one table. The start-up routes come first under the
 * root, followed by a single shell route that holds the phone tabs page and then the areas' routes
 * in array order. buildTabPage() stands apart from the table: it turns a main tab straight into
 * its page.
 */
#include "ui/shell/app_routes.h"

#include "services/app_services.h"
#include "ui/about/about_routes.h"
#include "ui/device_home/device_home_routes.h"
#include "ui/discovery/device_discovery_routes.h"
#include "ui/pages/account/account_routes.h"
#include "ui/pages/account/user_page.h"
#include "ui/pages/app_log/app_log_routes.h"
#include "ui/pages/data_center/data_center_routes.h"
#include "ui/pages/manual/manual_routes.h"
#include "ui/pages/notification/notification_routes.h"
#include "ui/pages/project/project_list_page.h"
#include "ui/pages/project/project_routes.h"
#include "ui/pages/user_preference/user_preference_routes.h"
#include "ui/pages/video/video_routes.h"
#include "ui/pages/workorder/workorder_routes.h"
#include "ui/settings/settings_routes.h"
#include "ui/shell/unit_phone_navigation.h"

namespace shell {
namespace {

// A module gives its routes alone or its routes and its screens.
using AreaModule = std::function<AreaRoutes(client::AppServices&)>;

// The areas whose routes show inside the shell, in the order the table lists them.
const AreaModule kShellAreas[] = {
    &app::settingsRoutes,
    &client::accountRoutes,
    &app::aboutRoutes,
    &client::manualRoutes,
    &client::appLogRoutes,
    &client::userPreferenceRoutes,
    &client::notificationRoutes,
    &client::workorderRoutes,
    &client::projectRoutes,
    &client::dataCenterRoutes,
    &client::deviceDiscoveryRoutes,
    &client::videoRoutes,
    &client::deviceHomeRoutes,
};

}  // namespace

// No parent is passed to the page, so the caller must place it in a widget or delete it.
QWidget* buildTabPage(AppTab tab, client::AppServices& services)
{
    switch (tab) {
    case AppTab::projectList:
        return new client::ProjectListPage(services);
    case AppTab::wyHome:
        return client::newDeviceDiscoveryPage(services);
    case AppTab::dataCenter:
        return client::newDataCenterPage(services);
    case AppTab::mine:
        return new client::UserPage(services);
    }
    // Reached only by a value outside the enumerators; without a default case, a compiler can warn
    // about a new tab that has no page.
    return nullptr;
}

AppRouteTable buildAppRoutes(client::AppServices& services, StartPages start)
{
    AppRouteTable table;
    Route shellRoute;
    shellRoute.shell = true;
    // The builder only refers to the services, and the page is made when the builder is called,
    // not while the table is put together.
    shellRoute.children.push_back(Route{QStringLiteral("phone_tabs"),
                                        [&services](const RouteState&) -> QWidget* {
                                            return new UnitPhoneNavigation(services);
                                        },
                                        {}, false, {}});
    for (const AreaModule& area : kShellAreas) {
        AreaRoutes given = area(services);
        // The area's result is a local that ends with this pass, so its entries are moved; their
        // order within the area is kept.
        for (Route& route : given.routes)
            shellRoute.children.push_back(std::move(route));
        for (ScreenEntry& screen : given.screens)
            table.screens.push_back(std::move(screen));
    }

    table.root.children = starterRoutes(std::move(start));
    // Moved in only after the last area has added its routes: a child pushed to shellRoute later
    // would not reach the table.
    table.root.children.push_back(std::move(shellRoute));
    return table;
}

}  // namespace shell
