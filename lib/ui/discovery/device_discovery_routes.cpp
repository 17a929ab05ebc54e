/*
 * Builds the discovery page and its route, and gives the page the callback that opens an
 * instrument by pushing a DeviceOverview onto the router found from the calling widget.
 */
#include "ui/discovery/device_discovery_routes.h"

#include "ui/device_home/device_overview.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/shell/router.h"

namespace client {
namespace {

// Runs for as long as the instrument's home screen is open.
QCoro::Task<> openInstrument(AppServices& services, QWidget* from, DiscoveredDevice device)
{
    shell::Router* router = shell::Router::of(from);
    // With no router for the widget there is nowhere to push, so the task ends quietly.
    if (!router)
        co_return;
    auto pushing = router->pushPage(new DeviceOverview(services, device.id));
    (void)co_await std::move(pushing);
}

}  // namespace

QWidget* newDeviceDiscoveryPage(AppServices& services)
{
    // The lambda holds services by reference, so services must outlive the page.
    return new DeviceDiscoveryPage(services, [&services](QWidget* from, DiscoveredDevice device) {
        return openInstrument(services, from, std::move(device));
    });
}

std::vector<shell::Route> deviceDiscoveryRoutes(AppServices& services)
{
    return {
        shell::Route{QStringLiteral("wy_home"),
                     [&services](const shell::RouteState&) { return newDeviceDiscoveryPage(services); }, {}, false,
                     {}},
    };
}

}  // namespace client
