#pragma once

// A root view with its router and shell over the run's services built with fakes: a
// settable login state and the configuration holder on a temporary preference file.

#include "app/config/app_config_bloc.h"
#include "src/navigation/pavonis3.h"
#include "src/navigation/router.h"
#include "support/test_services.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

class ShellFixture : public testing::Test {
protected:
    ShellFixture()
    {
        config.publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("splash")); };
        pages.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages));
        root->resize(920, 680);
        root->show();
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }

    support::TestServices services;
    client::SettableLoginState& login = services.login;
    app::AppConfigBloc& config = services->config();
    app::SpStorage& storage = services->storage();
    std::unique_ptr<shell::Pavonis3> root;
};

}  // namespace shelltest
