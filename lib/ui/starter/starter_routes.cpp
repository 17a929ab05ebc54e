/*
 * Builds the fixed table of start-up pages. The two page builders move into their routes'
 * closures, which call them each time the page is built, and one builder serves both error
 * locations.
 */
#include "ui/starter/starter_routes.h"

#include "ui/starter/app_start_error_page.h"

namespace shell {

std::vector<Route> starterRoutes(StartPages pages)
{
    const PageBuilder errorPage = [](const RouteState& s) -> QWidget* { return new AppStartErrorPage(s.extra); };
    return {
        Route{QStringLiteral("user_agreement"), [agreement = std::move(pages.agreement)](const RouteState&) { return agreement(); },
              {}, false, {}},
        Route{QStringLiteral("splash"), [splash = std::move(pages.splash)](const RouteState&) { return splash(); }, {}, false,
              {}},
        Route{QStringLiteral("start_error"), errorPage, {}, false, {}},
        Route{QStringLiteral("404"), errorPage, {}, false, {}},
    };
}

}  // namespace shell
