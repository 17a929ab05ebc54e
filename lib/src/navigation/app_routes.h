#pragma once

// The route table: every path, its screen, which paths show inside the shell, and
// the guards that send a user who may not see a screen to the account tab.

#include "src/navigation/app_tab.h"
#include "src/navigation/route.h"

#include <QString>

#include <functional>

namespace app {
class AppConfigBloc;
}

namespace shell {

class LoginState;

struct AppRouteContext {
    LoginState* login = nullptr;
    app::AppConfigBloc* config = nullptr;
    std::function<QWidget*()> splash;     // the start-up's splash page
    std::function<QWidget*()> agreement;  // the agreement page
    std::function<QString()> videoStreamUrl;  // the device-video stream setting, read when the page opens
};

inline constexpr const char* kInitialLocation = "/splash";

// The root route "/"; the context must outlive the routes.
[[nodiscard]] Route buildAppRoutes(const AppRouteContext& context);

// The screen a main tab opens.
[[nodiscard]] QWidget* buildTabPage(AppTab tab);

// The device-video stream setting: its preference key, and its default, an address on
// the instrument hotspot.
inline constexpr const char* kVideoStreamKey = "device-video-stream";
[[nodiscard]] QString defaultVideoStreamUrl(const QString& hotspotHost);

}  // namespace shell
