#pragma once

// The log viewer.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> appLogRoutes(AppServices& services);

}  // namespace client
