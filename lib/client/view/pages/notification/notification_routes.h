#pragma once

// The notification inbox.

#include "src/navigation/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> notificationRoutes(AppServices& services);

}  // namespace client
