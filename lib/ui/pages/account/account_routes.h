#pragma once

// The account tab.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> accountRoutes(AppServices& services);

}  // namespace client
