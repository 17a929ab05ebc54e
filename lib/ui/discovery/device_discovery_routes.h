#pragma once

// The instrument list, as a route and as a main tab.

#include "ui/shell/route.h"

#include <vector>

class QWidget;

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> deviceDiscoveryRoutes(AppServices& services);

// The page the route and the instrument tab open.
[[nodiscard]] QWidget* newDeviceDiscoveryPage(AppServices& services);

}  // namespace client
