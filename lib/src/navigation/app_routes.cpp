/*
 * Builds the tree of routes that ties each path to its page. Entries pair a path segment with a
 * function creating a fresh page; guarded ones also carry a redirect that checks the context's
 * login and, for one page, the debug setting. The start-up, agreement and error pages hang
 * directly on the root, while the others sit under a shell route that adds no segment of its own,
 * so their paths still read like "/account".
 */
#include "src/navigation/app_routes.h"

#include "app/about/about_app_page.h"
#include "app/about/about_me_page.h"
#include "app/about/version_info.h"
#include "app/config/app_config_bloc.h"
#include "app/settings/font_setting_page.h"
#include "app/settings/setting_page.h"
#include "app/settings/theme_color_setting_page.h"
#include "app/settings/theme_model_setting.h"
#include "client/view/device_discovery/device_discovery_page.h"
#include "client/view/pages/account/user_page.h"
#include "client/view/pages/app_log/app_log_page.h"
#include "client/view/pages/data_center/data_center_page.h"
#include "client/view/pages/manual/manual_page.h"
#include "client/view/pages/manual/privacy_policy_page.h"
#include "client/view/pages/manual/term_of_service_page.h"
#include "client/view/pages/notification/notification_page.h"
#include "client/view/pages/project/project_list_page.h"
#include "client/view/pages/user_preference/user_preference_setting_page.h"
#include "client/view/pages/video/video_player.h"
#include "client/view/pages/workorder/workorder_list_page.h"
#include "src/navigation/login_state.h"
#include "src/navigation/unit_phone_navigation.h"
#include "src/starter/app_start_error_page.h"

namespace shell {
namespace {

template <typename Page>
Route simple(const char* segment)
{
    // No children, no shell flag and no redirect. Each call of the builder makes a new page
    // without a parent, so whoever calls it has to take ownership.
    return Route{QString::fromLatin1(segment), [](const RouteState&) -> QWidget* { return new Page; }, {}, false, {}};
}

// Takes the route by value, so the result of simple() gains its redirect within one expression.
Route guarded(Route route, RouteRedirect redirect)
{
    route.redirect = std::move(redirect);
    return route;
}

}  // namespace

QString defaultVideoStreamUrl(const QString& hotspotHost)
{
    return QStringLiteral("rtsp://%1:554/live").arg(hotspotHost);
}

QWidget* buildTabPage(AppTab tab)
{
    switch (tab) {
    case AppTab::projectList:
        return new client::ProjectListPage;
    case AppTab::wyHome:
        return new client::DeviceDiscoveryPage;
    case AppTab::dataCenter:
        return new client::DataCenterPage(false, std::nullopt);
    case AppTab::mine:
        return new client::UserPage;
    }
    // There is no default case above, so compilers can warn when a new tab lacks one; a value
    // without a case ends here with null.
    return nullptr;
}

Route buildAppRoutes(const AppRouteContext& context)
{
    // The lambdas copy this pointer and read through it on each call, so a login or debug change
    // after the table is built still counts at the next check.
    const AppRouteContext* ctx = &context;
    // An empty result lets the user through, a path sends them there instead. "/account" itself
    // carries no guard, so the redirect ends there.
    const auto loggedIn = [ctx](const RouteState&) -> std::optional<QString> {
        if (ctx->login->value())
            return std::nullopt;
        return QStringLiteral("/account");
    };
    const auto loggedInAndDebug = [ctx](const RouteState&) -> std::optional<QString> {
        // An unset debugMode counts as off: a logged-in user without it is still sent to
        // "/account".
        if (ctx->login->value() && ctx->config->state().debugMode.value_or(false))
            return std::nullopt;
        return QStringLiteral("/account");
    };
    const PageBuilder errorPage = [](const RouteState& s) -> QWidget* { return new AppStartErrorPage(s.extra); };

    Route settings = simple<app::SettingPage>("settings");
    // Children extend the parent's path, as in "/settings/dark_mode".
    settings.children = {simple<app::ThemeModelSetting>("dark_mode"), simple<app::ThemeColorSettingPage>("theme_color"),
                         simple<app::FontSettingPage>("font_setting"), simple<app::VersionInfo>("version")};

    Route shellRoute;
    shellRoute.shell = true;
    shellRoute.children = {
        Route{QStringLiteral("phone_tabs"),
              [ctx](const RouteState&) -> QWidget* { return new UnitPhoneNavigation(*ctx->login); }, {}, false, {}},
        std::move(settings),
        simple<client::UserPage>("account"),
        simple<app::AboutAppPage>("about_app"),
        simple<app::AboutMePage>("about_me"),
        simple<client::TermOfServicePage>("term_of_service"),
        simple<client::PrivacyPolicyPage>("privacy_policy"),
        simple<client::ManualPage>("manual"),
        simple<client::AppLogPage>("app_log"),
        guarded(simple<client::UserPreferenceSettingPage>("user_preference_keys"), loggedInAndDebug),
        simple<client::NotificationPage>("notification"),
        guarded(simple<client::WorkorderListPage>("workorder"), loggedIn),
        guarded(simple<client::ProjectListPage>("project_list"), loggedIn),
        Route{QStringLiteral("data_center"),
              [](const RouteState&) -> QWidget* { return buildTabPage(AppTab::dataCenter); }, {}, false, {}},
        simple<client::DeviceDiscoveryPage>("wy_home"),
        Route{QStringLiteral("wy_device_video"),
              [ctx](const RouteState&) -> QWidget* { return new client::VideoPlayer(ctx->videoStreamUrl()); }, {},
              false, {}},
    };

    Route root;
    root.children = {
        Route{QStringLiteral("user_agreement"), [ctx](const RouteState&) { return ctx->agreement(); }, {}, false, {}},
        Route{QStringLiteral("splash"), [ctx](const RouteState&) { return ctx->splash(); }, {}, false, {}},
        Route{QStringLiteral("start_error"), errorPage, {}, false, {}},
        Route{QStringLiteral("404"), errorPage, {}, false, {}},
        std::move(shellRoute),
    };
    return root;
}

}  // namespace shell
