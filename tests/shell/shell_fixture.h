#pragma once

// A root view with its router and shell, over a settable login state and a
// configuration holder on a temporary preference file.

#include "app/config/app_config_bloc.h"
#include "app/config/sp_storage.h"
#include "src/navigation/login_state.h"
#include "src/navigation/pavonis3.h"
#include "src/navigation/router.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

class ShellFixture : public testing::Test {
protected:
    ShellFixture() : storage(dir.filePath(QStringLiteral("prefs.ini")), QLocale(QStringLiteral("en_US")))
    {
        storage.initSp();
        config.publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        shell::AppRouteContext context;
        context.login = &login;
        context.config = &config;
        context.splash = [] { return new QLabel(QStringLiteral("splash")); };
        context.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        context.videoStreamUrl = [] { return QStringLiteral("rtsp://127.0.0.1:8554/live"); };
        root = std::make_unique<shell::Pavonis3>(std::move(context));
        root->resize(920, 680);
        root->show();
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }

    QTemporaryDir dir;
    app::SpStorage storage;
    app::AppConfigBloc config{storage, nullptr};
    shell::LoginState login;
    std::unique_ptr<shell::Pavonis3> root;
};

}  // namespace shelltest
