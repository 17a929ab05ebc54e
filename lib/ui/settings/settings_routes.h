#pragma once

// The settings page and the pages it opens beneath it.

#include "ui/shell/route.h"

#include <vector>

namespace client {
class AppServices;
}

namespace app {

[[nodiscard]] std::vector<shell::Route> settingsRoutes(client::AppServices& services);

}  // namespace app
