#pragma once

// The instrument list.

#include "src/navigation/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> deviceDiscoveryRoutes(AppServices& services);

}  // namespace client
