#pragma once

// The stored user preferences, for a logged-in user in debug mode.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> userPreferenceRoutes(AppServices& services);

}  // namespace client
