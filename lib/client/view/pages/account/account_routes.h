#pragma once

// The account tab.

#include "src/navigation/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> accountRoutes(AppServices& services);

}  // namespace client
