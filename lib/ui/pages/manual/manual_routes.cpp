/*
 * Builds the routes of the terms, the privacy policy and the manual, each tying a name to the page
 * type that pageRoute() is given.
 */
#include "ui/pages/manual/manual_routes.h"

#include "ui/pages/manual/manual_page.h"
#include "ui/pages/manual/privacy_policy_page.h"
#include "ui/pages/manual/term_of_service_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> manualRoutes(AppServices& services)
{
    return {
        shell::pageRoute<TermOfServicePage>("term_of_service"),
        shell::pageRoute<PrivacyPolicyPage>("privacy_policy"),
        shell::pageRoute<ManualPage>("manual"),
    };
}

}  // namespace client
