#pragma once

// The about pages.

#include "ui/shell/route.h"

#include <vector>

namespace client {
class AppServices;
}

namespace app {

[[nodiscard]] std::vector<shell::Route> aboutRoutes(client::AppServices& services);

}  // namespace app
