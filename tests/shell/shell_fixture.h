#pragma once

// A root view with its router and shell over the run's services built with fakes: a
// settable login state, the configuration holder on a temporary preference file, a
// fake clock and a platform appearance the test sets.

#include "base/config/app_config_bloc.h"
#include "support/await.h"
#include "support/test_services.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/router.h"
#include "ui/theme/platform_appearance.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

class FakeAppearance final : public app::PlatformAppearance {
public:
    [[nodiscard]] bool dark() const override { return _dark; }
    void setDark(bool dark)
    {
        if (dark == _dark)
            return;
        _dark = dark;
        Q_EMIT changed(dark);
    }

private:
    bool _dark = false;
};

class ShellFixture : public testing::Test {
protected:
    ShellFixture()
    {
        config.publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("splash")); };
        pages.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages), appearance);
        root->resize(920, 680);
        root->show();
    }

    ~ShellFixture() override
    {
        // The next test starts from the initial look, as a new run does.
        config.publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        root.reset();
        // Lets the discovery page's last table reads come back, so their waits end.
        support::spinFor(150);
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }

    FakeAppearance appearance;
    support::TestServices services;
    client::SettableLoginState& login = services.login;
    app::AppConfigBloc& config = services->config();
    app::SpStorage& storage = services->storage();
    support::FakeClock& clock = services.clock;
    std::unique_ptr<shell::Pavonis3> root;
};

}  // namespace shelltest
