#pragma once

// The manual and the two policy texts.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> manualRoutes(AppServices& services);

}  // namespace client
