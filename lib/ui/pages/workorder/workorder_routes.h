#pragma once

// Work orders, for a logged-in user.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> workorderRoutes(AppServices& services);

}  // namespace client
