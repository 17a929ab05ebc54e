#pragma once

// Projects, for a logged-in user.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> projectRoutes(AppServices& services);

}  // namespace client
