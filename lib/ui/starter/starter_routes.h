#pragma once

// The start-up's pages, outside the shell: the splash, the agreement, and the error
// page of a failed start or of a location that matches no route.

#include "ui/shell/route.h"

#include <functional>
#include <vector>

namespace shell {

// The start-up builds these two, as they speak to its controller and its reactions.
struct StartPages {
    std::function<QWidget*()> splash;
    std::function<QWidget*()> agreement;
};

[[nodiscard]] std::vector<Route> starterRoutes(StartPages pages);

}  // namespace shell
