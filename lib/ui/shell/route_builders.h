#pragma once

// What the route modules build their routes from: a route whose page takes no
// arguments, and the guards that send a user who may not see a page to the account
// tab. A guard reads the services when a navigation runs, never a snapshot.

#include "ui/shell/route.h"

namespace client {
class AppServices;
}

namespace shell {

template <typename Page>
[[nodiscard]] Route pageRoute(const char* segment)
{
    return Route{QString::fromLatin1(segment), [](const RouteState&) -> QWidget* { return new Page; }, {}, false, {}};
}

// A route whose page is built over the run's services, which outlive every page.
template <typename Page>
[[nodiscard]] Route servicesPageRoute(const char* segment, client::AppServices& services)
{
    return Route{QString::fromLatin1(segment),
                 [&services](const RouteState&) -> QWidget* { return new Page(services); }, {}, false, {}};
}

[[nodiscard]] Route guarded(Route route, RouteRedirect redirect);

// Through when logged in.
[[nodiscard]] RouteRedirect loggedInGuard(client::AppServices& services);
// Through when logged in with the debug mode on.
[[nodiscard]] RouteRedirect loggedInAndDebugGuard(client::AppServices& services);

}  // namespace shell
