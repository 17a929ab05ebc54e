/*
 * Guards that look at the login and configuration each time they are called, and answer with
 * either nothing or the account location.
 */
#include "ui/shell/route_builders.h"

#include "base/config/app_config_bloc.h"
#include "base/login_state.h"
#include "services/app_services.h"

namespace shell {
namespace {

constexpr const char* kAccountLocation = "/account";

}  // namespace

Route guarded(Route route, RouteRedirect redirect)
{
    route.redirect = std::move(redirect);
    return route;
}

RouteRedirect loggedInGuard(client::AppServices& services)
{
    // The closure keeps a reference to the login state, not a copy of its value, so that state
    // must outlive the route holding the guard.
    return [&login = services.login()](const RouteState&) -> std::optional<QString> {
        if (login.value())
            return std::nullopt;
        return QString::fromLatin1(kAccountLocation);
    };
}

RouteRedirect loggedInAndDebugGuard(client::AppServices& services)
{
    return [&login = services.login(), &config = services.config()](const RouteState&) -> std::optional<QString> {
        // A debug mode that was never set counts as off.
        if (login.value() && config.state().debugMode.value_or(false))
            return std::nullopt;
        return QString::fromLatin1(kAccountLocation);
    };
}

}  // namespace shell
