#pragma once

// The data centre, as a route and as a main tab.

#include "ui/shell/route.h"

#include <vector>

class QWidget;

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> dataCenterRoutes(AppServices& services);

// The page the route and the data-centre tab open: the save folder itself.
[[nodiscard]] QWidget* newDataCenterPage(AppServices& services);

}  // namespace client
