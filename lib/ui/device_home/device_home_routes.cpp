#include "ui/device_home/device_home_routes.h"

#include "ui/device_home/device_home_registry.h"
#include "ui/pages/fusion/fusion_editor.h"

namespace client {

shell::AreaRoutes deviceHomeRoutes(AppServices&)
{
    std::vector<shell::ScreenEntry> screens;
    for (const QString& key : deviceSubPageKeys()) {
        screens.push_back({kDeviceHomeScreenPrefix + key, [key](const shell::ScreenInputs& inputs) -> QWidget* {
                               const auto* scope = std::any_cast<DeviceScope>(&inputs.context);
                               const SubPageBuilder* build = deviceSubPage(key);
                               return scope && build ? (*build)(*scope) : nullptr;
                           }});
    }
    screens.push_back(fusionSaveScreen());
    return {{}, std::move(screens)};
}

}  // namespace client
