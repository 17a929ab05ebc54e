/*
 * Builds the data centre page the same way for the route and the tab; the route's builder keeps a
 * reference to AppServices, which must therefore outlive it.
 */
#include "ui/pages/data_center/data_center_routes.h"

#include "ui/pages/data_center/data_center_page.h"

namespace client {

QWidget* newDataCenterPage(AppServices& services)
{
    return new DataCenterPage(services, false, std::nullopt);
}

std::vector<shell::Route> dataCenterRoutes(AppServices& services)
{
    return {
        shell::Route{QStringLiteral("data_center"),
                     [&services](const shell::RouteState&) { return newDataCenterPage(services); }, {}, false, {}},
    };
}

}  // namespace client
