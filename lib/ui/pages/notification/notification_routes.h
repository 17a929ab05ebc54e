#pragma once

// The notification inbox.

#include "ui/shell/route.h"

#include <vector>

namespace client {

class AppServices;

[[nodiscard]] std::vector<shell::Route> notificationRoutes(AppServices& services);

}  // namespace client
