/*
 * Supplies the route for the instrument list and the coroutine that opens one instrument from it.
 * The route's builder captures the services by reference, so they must outlive the returned
 * routes.
 */
#include "client/view/device_discovery/device_discovery_routes.h"

#include "client/view/components/app_bar.h"
#include "client/view/components/placeholder_page.h"
#include "client/view/device_discovery/device_discovery_page.h"
#include "src/navigation/router.h"

#include <QVBoxLayout>

namespace client {
namespace {

// Holds the instrument screen's place; its bar's back arrow closes it.
QWidget* newInstrumentPlaceholder(const QString& deviceId)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("instrumentPlaceholder"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(deviceId, page));
    // The stretch of 1 gives the placeholder the height the bar leaves.
    layout->addWidget(new PlaceholderPage(&l10n::AppL10n::tabDeviceHome, page), 1);
    return page;
}

QCoro::Task<> openInstrument(QWidget* from, DiscoveredDevice device)
{
    shell::Router* router = shell::Router::of(from);
    // Checked before the page is built, since a parentless page made with no router to take it
    // would leak.
    if (!router)
        co_return;
    // The task stays suspended until the push completes, and its result is dropped.
    auto pushing = router->pushPage(newInstrumentPlaceholder(device.id));
    (void)co_await std::move(pushing);
}

}  // namespace

QWidget* newDeviceDiscoveryPage(AppServices& services)
{
    return new DeviceDiscoveryPage(services, &openInstrument);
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
