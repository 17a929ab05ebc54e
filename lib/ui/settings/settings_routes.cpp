/*
 * Builds the route tree for the settings: one parent route for the main page, with the mode,
 * colour, font and version pages as its children.
 */
#include "ui/settings/settings_routes.h"

#include "ui/about/version_info.h"
#include "ui/settings/font_setting_page.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/theme_color_setting_page.h"
#include "ui/settings/theme_model_setting.h"
#include "ui/shell/route_builders.h"

namespace app {

std::vector<shell::Route> settingsRoutes(client::AppServices& services)
{
    shell::Route settings = shell::servicesPageRoute<SettingPage>("settings", services);
    // These names form the paths: SettingPage pushes "/settings/version", so renaming either part
    // means changing that string too.
    settings.children = {
        shell::servicesPageRoute<ThemeModelSetting>("dark_mode", services),
        shell::servicesPageRoute<ThemeColorSettingPage>("theme_color", services),
        shell::servicesPageRoute<FontSettingPage>("font_setting", services),
        shell::servicesPageRoute<VersionInfo>("version", services),
    };
    return {std::move(settings)};
}

}  // namespace app
