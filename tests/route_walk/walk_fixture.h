#pragma once

// The whole root view over the run's services on fakes, logged in with both
// operating modes on (so every guarded route opens), an M7 played by a FakeInstrument
// on loopback saved as the one instrument. `follows` switches the language and the
// theme with the page open, as the language menu and the theme page do, and records
// every text of another language and every large area of the other theme.

#include "base/config/app_config_bloc.h"
#include "model/target.h"
#include "services/app_services.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/test_services.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/router.h"
#include "ui/starter/agreement_page.h"
#include "ui/starter/asset_store.h"
#include "ui/theme/platform_appearance.h"
#include "walk_probe.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace walk {

inline const QString kDeviceId = QStringLiteral("WY0001");
// "A few per cent" of a page may keep the other theme's base colour (a picture, a frame).
inline constexpr double kOtherThemeShareLimit = 0.04;

class LightAppearance final : public app::PlatformAppearance {
public:
    [[nodiscard]] bool dark() const override { return false; }
};

struct Look {
    l10n::Language language;
    app::ThemeMode mode;
};

// Every language in both themes, each a switch from the one before.
inline const std::array<Look, 8> kLooks = {{
    {l10n::Language::zh_CN, app::ThemeMode::light},
    {l10n::Language::zh_HK, app::ThemeMode::light},
    {l10n::Language::ru_RU, app::ThemeMode::light},
    {l10n::Language::en_US, app::ThemeMode::dark},
    {l10n::Language::zh_CN, app::ThemeMode::dark},
    {l10n::Language::ru_RU, app::ThemeMode::dark},
    {l10n::Language::zh_HK, app::ThemeMode::dark},
    {l10n::Language::en_US, app::ThemeMode::light},
}};

class WalkFixture : public testing::Test {
protected:
    WalkFixture()
    {
        services.login.setValue(true);
        instrument.clientAttributes["model"] = "M7";
        instrument.sharedAttributes["model"] = "M7";
        client::Json targets = client::Json::array();
        targets.push_back(client::Target::create(QStringLiteral("tA"), client::DisplayRect{100, 100, 200, 200},
                                                 QStringLiteral("A"))
                              .convertToJson());
        instrument.targets = targets;
        client::WyDeviceRepository::SaveOptions options;
        options.ipAddress = QStringLiteral("127.0.0.1");
        options.port = instrument.port();
        support::await(services->deviceRepository().saveDevice(kDeviceId, std::nullopt, QStringLiteral("pier"), true,
                                                                true, options));
        config.publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        config.switchDebugMode(true);
        config.switchAdvancedMode(true);
        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("Quorvane")); };
        pages.agreement = [this] {
            return new shell::AgreementPage(assets, services->preferences(), root->router(), [](int) {});
        };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages), appearance);
        root->resize(1100, 760);
        root->show();
        settle();
    }

    ~WalkFixture() override
    {
        root.reset();
        support::spinFor(150);
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }

    // Lets page changes, fades and rebuilds run to their end.
    void settle()
    {
        support::processEvents();
        services.clock.advance(std::max(shell::Router::kTransitionMs, shell::Pavonis3::kThemeFadeMs) + 1);
        support::processEvents();
    }

    // With `what` open: each look in turn, switched while it stays open.
    // `themed` false: a page whose look stays the same in both themes, checked for its texts only.
    void follows(const QString& what, bool themed = true)
    {
        for (const Look& look : kLooks) {
            config.switchLanguage(look.language);
            config.changeThemeMode(look.mode);
            settle();
            const QString where = QStringLiteral("%1 in %2, %3")
                                      .arg(what, l10n::languageLocale(look.language).name(),
                                           look.mode == app::ThemeMode::dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"));
            const QStringList foreign = foreignTexts(*root, look.language);
            EXPECT_TRUE(foreign.isEmpty()) << where.toStdString() << " shows " << foreign.join(", ").toStdString();
            if (!themed)
                continue;
            const double share = otherThemeShare(root->grab().toImage(), look.mode == app::ThemeMode::dark);
            EXPECT_LT(share, kOtherThemeShareLimit)
                << where.toStdString() << ": " << int(share * 100) << " % in the other theme's base colours";
        }
    }

    support::TestServices services;
    support::FakeInstrument instrument{kDeviceId, QStringLiteral("M7")};
    app::AppConfigBloc& config = services->config();
    shell::AssetStore assets;
    LightAppearance appearance;
    std::unique_ptr<shell::Pavonis3> root;
};

}  // namespace walk
