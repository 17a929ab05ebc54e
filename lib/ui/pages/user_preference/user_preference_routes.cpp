/*
 * Registers the preference page under the name user_preference_keys, behind a guard that asks for
 * both a login and debug mode.
 */
#include "ui/pages/user_preference/user_preference_routes.h"

#include "ui/pages/user_preference/user_preference_setting_page.h"
#include "ui/shell/route_builders.h"

namespace client {

std::vector<shell::Route> userPreferenceRoutes(AppServices& services)
{
    return {
        shell::guarded(shell::servicesPageRoute<UserPreferenceSettingPage>("user_preference_keys", services),
                       shell::loggedInAndDebugGuard(services)),
    };
}

}  // namespace client
