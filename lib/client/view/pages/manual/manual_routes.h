#pragma once

// The manual and the two policy texts.

#include "src/navigation/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> manualRoutes(AppServices& services);

}  // namespace client
