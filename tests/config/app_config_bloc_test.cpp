/*
 * Drives the settings through a bloc and checks the published states against the stored record.
 * The fixture seeds the bloc from a preferences file in a temporary folder and then collects later
 * states, so a test can compare the current state, the notifications and the raw text under
 * app-config. Where a value has to last, a second storage is opened on the same file and read
 * back. Network reports change the state but leave the record alone.
 */
#include "base/config/app_config_bloc.h"
#include "base/config/sp_storage.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::AppConfig;
using app::AppConfigBloc;
using app::ConnectivityList;
using app::NetConnect;

class BlocFixture : public testing::Test {
protected:
    BlocFixture() : storage(dir.filePath(QStringLiteral("prefs.ini")), QLocale(QStringLiteral("en_US")))
    {
        // The storage has to be initialised before its record is read, and the subscription comes
        // after the first publication so that the starting state is not counted in published.
        storage.initSp();
        bloc.publish(AppConfig::fromPo(storage.configStore().read()));
        QObject::connect(&bloc, &AppConfigBloc::stateChanged, [this](const AppConfig& c) { published.push_back(c); });
    }

    [[nodiscard]] std::optional<QString> stored() { return storage.store().getString(QStringLiteral("app-config")); }

    // The order of these members matters: the folder gives the storage its path, and the storage
    // and the monitor are handed to the bloc. Destruction runs the other way, so the bloc goes
    // first and the folder last.
    QTemporaryDir dir;
    app::SpStorage storage;
    support::FakeConnectivityMonitor monitor;
    AppConfigBloc bloc{storage, &monitor};
    std::vector<AppConfig> published;
};

TEST_F(BlocFixture, StartUpPublicationWritesNothing)
{
    EXPECT_FALSE(stored().has_value());
}

TEST_F(BlocFixture, EverySwitchPublishesAtOnceAndStoresTheRecord)
{
    bloc.switchThemeColor(app::ThemeColor::indigo);
    bloc.changeThemeMode(app::ThemeMode::dark);
    bloc.switchFontFamily(QStringLiteral("Neucha"));
    bloc.switchLanguage(l10n::Language::ru_RU);
    bloc.switchDebugMode(true);
    ASSERT_EQ(published.size(), 5u);
    EXPECT_EQ(published[0].themeColor, app::ThemeColor::indigo);
    EXPECT_EQ(published[1].themeMode, app::ThemeMode::dark);
    EXPECT_EQ(published.back(), bloc.state());
    // The record holds positions, not names: Neucha is 5, indigo 5, dark mode 2 and ru_RU 3.
    // advancedMode is null because none of the five switches touched it.
    EXPECT_EQ(stored(), QStringLiteral(R"({"showBackGround":false,"showOverlayTool":false,)"
                                       R"("showPerformanceOverlay":false,"fontFamilyIndex":5,"themeColorIndex":5,)"
                                       R"("themeModeIndex":2,"languageIndex":3,"debugMode":true,"advancedMode":null})"));
}

TEST_F(BlocFixture, TwoQuickSwitchesEndWithTheSecond)
{
    bloc.switchLanguage(l10n::Language::zh_HK);
    bloc.switchLanguage(l10n::Language::ru_RU);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].language, l10n::Language::zh_HK);
    EXPECT_EQ(published[1].language, l10n::Language::ru_RU);
    // The first storage is still open here, so the switch must have reached the file by the time
    // it returned.
    app::SpStorage next(dir.filePath(QStringLiteral("prefs.ini")), QLocale(QStringLiteral("en_US")));
    next.initSp();
    EXPECT_EQ(AppConfig::fromPo(next.configStore().read()).language, l10n::Language::ru_RU);
}

TEST_F(BlocFixture, AnEqualValueNotifiesNobodyButIsStillStored)
{
    // Choosing the language already in use is still a choice: no state is sent out, but the
    // record, absent until now, gets written.
    bloc.switchLanguage(bloc.state().language);
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(stored().has_value());
}

TEST_F(BlocFixture, SwitchingAdvancedModeOffFromUnsetLeavesItSetAndOff)
{
    ASSERT_FALSE(bloc.state().advancedMode.has_value());
    bloc.switchAdvancedMode(false);
    EXPECT_EQ(bloc.state().advancedMode, std::optional<bool>(false));
    EXPECT_TRUE(stored()->contains(QStringLiteral(R"("advancedMode":false)")));
    // An unrelated switch must carry the false along and not drop it back to unset.
    bloc.switchDebugMode(true);
    EXPECT_EQ(bloc.state().advancedMode, std::optional<bool>(false));
}

TEST_F(BlocFixture, DarkModeSurvivesARestart)
{
    bloc.changeThemeMode(app::ThemeMode::dark);
    app::SpStorage next(dir.filePath(QStringLiteral("prefs.ini")), QLocale(QStringLiteral("en_US")));
    next.initSp();
    EXPECT_EQ(AppConfig::fromPo(next.configStore().read()).themeMode, app::ThemeMode::dark);
}

TEST_F(BlocFixture, ConnectivityReportsSetTheFirstKindAndAnEmptyOneNothing)
{
    monitor.report({});
    EXPECT_TRUE(published.empty());
    // Of several kinds the first one counts, so wifi with vpn is taken as wifi.
    monitor.report({NetConnect::wifi, NetConnect::vpn});
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(bloc.state().netConnect, NetConnect::wifi);
    // The kind of connection is not part of the record, so a report causes no write.
    EXPECT_FALSE(stored().has_value());
    // After close the bloc no longer follows the monitor: the ethernet report leaves wifi in
    // place.
    bloc.close();
    monitor.report({NetConnect::ethernet});
    EXPECT_EQ(bloc.state().netConnect, NetConnect::wifi);
}

TEST(AppConfigBlocWrite, AFailedWriteKeepsThePublishedValueAndWarns)
{
    QTemporaryDir dir;
    // A folder where the file should be: every write fails.
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    ASSERT_TRUE(QDir().mkpath(path));
    app::SpStorage storage(path, QLocale(QStringLiteral("en_US")));
    storage.initSp();
    // A bloc may be built without a monitor; only the switches matter here.
    AppConfigBloc bloc(storage, nullptr);
    support::LogCapture logs;
    bloc.switchLanguage(l10n::Language::en_US);
    EXPECT_EQ(bloc.state().language, l10n::Language::en_US);
    EXPECT_TRUE(logs.contains(QStringLiteral("app-config could not be written"))) << logs.joined().toStdString();
}

}  // namespace
