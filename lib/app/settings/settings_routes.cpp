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
    shell::Route settings = shell::pageRoute<SettingPage>("settings");
    settings.children = {
        shell::pageRoute<ThemeModelSetting>("dark_mode"),
        shell::pageRoute<ThemeColorSettingPage>("theme_color"),
        shell::pageRoute<FontSettingPage>("font_setting"),
        shell::pageRoute<VersionInfo>("version"),
    };
    return {std::move(settings)};
}

}  // namespace app
