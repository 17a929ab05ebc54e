/*
 * Turns the instrument home screen and its sub-pages into entries for the screen factory. The home
 * screen is made from a saved id in the JSON input, the sub-pages from a DeviceScope in the
 * context, and these makers return null when their input doesn't fit.
 */
#include "ui/device_home/device_home_routes.h"

#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/device_overview.h"
#include "ui/device_home/open_cloud_instrument.h"
#include "ui/pages/fusion/fusion_editor.h"

namespace client {

shell::AreaRoutes deviceHomeRoutes(AppServices& services)
{
    std::vector<shell::ScreenEntry> screens;
    // {"deviceId": the saved instrument's id}.
    screens.push_back({kDeviceOverviewScreen, [&services](const shell::ScreenInputs& inputs) -> QWidget* {
                           // A missing id becomes a null Json, which fails the string test below
                           // just as a number does.
                           const Json id = inputs.json.value("deviceId", Json());
                           if (!id.is_string() || id.get<std::string>().empty())
                               return nullptr;
                           return new DeviceOverview(services, qs(id.get<std::string>()));
                       }});
    for (const QString& key : deviceSubPageKeys()) {
        // The key is copied into the lambda, which outlives the loop variable.
        screens.push_back({kDeviceHomeScreenPrefix + key, [key](const shell::ScreenInputs& inputs) -> QWidget* {
                               // The pointer form of any_cast gives null for an empty or
                               // differently typed context instead of throwing.
                               const auto* scope = std::any_cast<DeviceScope>(&inputs.context);
                               const SubPageBuilder* build = deviceSubPage(key);
                               return scope && build ? (*build)(*scope) : nullptr;
                           }});
    }
    screens.push_back(fusionSaveScreen());
    return {{}, std::move(screens)};
}

}  // namespace client
