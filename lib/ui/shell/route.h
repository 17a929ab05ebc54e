#pragma once

// One node of the route tree: a path segment, the page it contributes, an optional
// guard and its child routes.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace shell {

// What a page builder and a guard see of the navigation.
struct RouteState {
    QString location;  // the full location navigated to
    QVariant extra;    // the navigation's extra value
};

using PageBuilder = std::function<QWidget*(const RouteState&)>;
// A location to go to instead, or nullopt to let the navigation through.
using RouteRedirect = std::function<std::optional<QString>(const RouteState&)>;

struct Route {
    QString segment;      // "" for the root and for the shell route
    PageBuilder page;     // empty: the route has no page of its own
    RouteRedirect redirect;
    bool shell = false;   // its descendants show inside the shell frame
    std::vector<Route> children;
};

}  // namespace shell
