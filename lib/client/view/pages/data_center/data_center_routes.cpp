/*
 * Builds the data centre's page and the one route that opens it.
 */
#include "client/view/pages/data_center/data_center_routes.h"

#include "client/view/pages/data_center/data_center_page.h"

namespace client {

QWidget* newDataCenterPage()
{
    // The page gets showBack false and no sub-folder, so it stands for the save folder itself.
    return new DataCenterPage(false, std::nullopt);
}

std::vector<shell::Route> dataCenterRoutes(AppServices& services)
{
    return {
        shell::Route{QStringLiteral("data_center"), [](const shell::RouteState&) { return newDataCenterPage(); }, {},
                     false, {}},
    };
}

}  // namespace client
