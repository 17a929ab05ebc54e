/*
 * Builds the whole root view on test services and opens it at the account location, with cloud
 * login switched on and the platform address pointing to a fake cloud. Derived tests shape the
 * cloud's replies, call logIn() to pass freshly issued tokens to the client service, and then look
 * at the tab or the router. The fake cloud is built on the services' clock.
 */
#pragma once

// The root view over the run's services with the real cloud login state, the
// platform address on a FakeCloud, the account tab on screen.

#include "base/config/app_config_bloc.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/test_services.h"
#include "ui/pages/account/me_page_item.h"
#include "ui/pages/account/user_page.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/router.h"
#include "ui/theme/platform_appearance.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace accounttest {

// Fixes the platform to light, so the tests do not depend on the desktop they run on.
class StillAppearance final : public app::PlatformAppearance {
public:
    [[nodiscard]] bool dark() const override { return false; }
};

class AccountFixture : public testing::Test {
protected:
    AccountFixture()
    {
        services.cloudLogin = true;
        client::NetworkSettings network = services->network().get();
        // Set before the root view is built, so requests the view makes at start already find the
        // fake cloud's address.
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        // The handler reads `unread` at each call, so a test can change the count after
        // construction.
        cloud.serveZiv(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), [this](const client::Json&) {
            return support::FakeCloud::zivOk(client::Json{{"unreadCount", unread}});
        });
        config().publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("splash")); };
        pages.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages), appearance);
        root->resize(920, 680);
        root->show();
        router().go(QStringLiteral("/account"));
        support::processEvents();
    }

    ~AccountFixture() override
    {
        // Publishes the constructor's configuration again, undoing what a test switched, while the
        // view still exists.
        config().publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        root.reset();
        // Lets the discovery page's last table reads come back, so their waits end.
        support::spinFor(150);
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }
    [[nodiscard]] app::AppConfigBloc& config() { return services->config(); }
    [[nodiscard]] client::TbClientService& tb() { return services->tbClient(); }
    [[nodiscard]] client::UserPage* tab() const { return root->findChild<client::UserPage*>(); }

    void logIn()
    {
        const auto pair = cloud.issueTokens();
        (void)support::await(tb().loginFromToken(pair.token, pair.refreshToken));
    }

    // Declaration order matters, since members are destroyed in reverse: the cloud uses the
    // services' clock, and the root view uses the services and the appearance, so each comes after
    // what it borrows.
    support::LogCapture logs;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    int unread = 0;
    StillAppearance appearance;
    std::unique_ptr<shell::Pavonis3> root;
};

}  // namespace accounttest
