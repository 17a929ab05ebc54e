/*
 * Builds a one-entry route list: the settings page, with the mode, colour, font and version pages
 * as its children.
 */
#include "app/settings/settings_routes.h"

#include "app/about/version_info.h"
#include "app/settings/font_setting_page.h"
#include "app/settings/setting_page.h"
#include "app/settings/theme_color_setting_page.h"
#include "app/settings/theme_model_setting.h"
#include "src/navigation/route_builders.h"

namespace app {

std::vector<shell::Route> settingsRoutes(client::AppServices& services)
{
    shell::Route settings = shell::servicesPageRoute<SettingPage>("settings", services);
    settings.children = {
        shell::servicesPageRoute<ThemeModelSetting>("dark_mode", services),
        shell::servicesPageRoute<ThemeColorSettingPage>("theme_color", services),
        shell::servicesPageRoute<FontSettingPage>("font_setting", services),
        shell::servicesPageRoute<VersionInfo>("version", services),
    };
    // The braces go through an initializer_list, whose elements are const, so the vector copies
    // the route and its children despite the move.
    return {std::move(settings)};
}

}  // namespace app
