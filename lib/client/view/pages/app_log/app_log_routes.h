#pragma once

// The log viewer.

#include "src/navigation/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> appLogRoutes(AppServices& services);

}  // namespace client
