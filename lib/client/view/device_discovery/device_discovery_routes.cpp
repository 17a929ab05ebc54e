#include "client/view/device_discovery/device_discovery_routes.h"

#include "client/view/device_discovery/device_discovery_page.h"
#include "src/navigation/route_builders.h"

namespace client {

std::vector<shell::Route> deviceDiscoveryRoutes(AppServices& services)
{
    return {
        shell::pageRoute<DeviceDiscoveryPage>("wy_home"),
    };
}

}  // namespace client
