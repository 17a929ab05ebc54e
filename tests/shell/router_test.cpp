/*
 * Checks which page the router shows for a path, what stays on its page stack, and how a push gets
 * its result. Most tests go or push to a path and compare location(), depth() and currentPage().
 * go replaces the stack, push adds a page and returns something to await, and pop completes it
 * with a value or empty. Login and debug mode act as guards that can lead a path to the account
 * tab, and unknown paths end at the error page.
 */
#include "shell_fixture.h"

#include "support/await.h"
#include "ui/components/placeholder_page.h"
#include "ui/pages/video/video_player.h"
#include "ui/pages/video/video_routes.h"
#include "ui/starter/app_start_error_page.h"

#include <QStackedWidget>

namespace {

using shelltest::ShellFixture;

// The page's class without its namespace.
QString pageName(QWidget* page)
{
    // Takes the last part between "::", so "client::UserPage" gives "UserPage" and a name without
    // a namespace stays whole. Without a page the result is an empty string, which fails the
    // comparison instead of crashing.
    return page ? QString::fromLatin1(page->metaObject()->className()).section(QStringLiteral("::"), -1) : QString();
}

TEST_F(ShellFixture, StartsAtTheSplashWithoutTheShell)
{
    EXPECT_EQ(router().location(), QStringLiteral("/splash"));
    EXPECT_EQ(router().depth(), 1);
    EXPECT_EQ(router().view()->findChild<QWidget*>(QStringLiteral("deskNavigation")), nullptr);
}

// A path, the two flags that guards look at, and where the router must end up. A refused path
// changes the location too, so both the location and the page are expected values.
struct GuardRow {
    const char* path;
    bool loggedIn;
    bool debugMode;
    const char* expectedLocation;
    const char* expectedPage;
};

void PrintTo(const GuardRow& row, std::ostream* os)
{
    *os << row.path << (row.loggedIn ? " logged-in" : " logged-out") << (row.debugMode ? " debug" : "");
}

class Guards : public ShellFixture, public testing::WithParamInterface<GuardRow> {};

TEST_P(Guards, AreEvaluatedAtNavigationTime)
{
    const GuardRow& row = GetParam();
    // Both flags are set before go, since the guards are evaluated during that call.
    login.setValue(row.loggedIn);
    config.switchDebugMode(row.debugMode);
    router().go(QString::fromLatin1(row.path));
    EXPECT_EQ(router().location(), QString::fromLatin1(row.expectedLocation));
    EXPECT_EQ(pageName(router().currentPage()), QString::fromLatin1(row.expectedPage));
}

// The rows show what each guard asks for. Project list and work orders need the login, and debug
// mode is no substitute for it. The preference keys need both flags, so either one alone leads to
// the account tab. The last three paths open with neither.
INSTANTIATE_TEST_SUITE_P(
    Table, Guards,
    testing::Values(GuardRow{"/project_list", false, false, "/account", "UserPage"},
                    GuardRow{"/project_list", true, false, "/project_list", "ProjectListPage"},
                    GuardRow{"/workorder", false, true, "/account", "UserPage"},
                    GuardRow{"/workorder", true, false, "/workorder", "WorkorderListPage"},
                    GuardRow{"/user_preference_keys", true, false, "/account", "UserPage"},
                    GuardRow{"/user_preference_keys", true, true, "/user_preference_keys", "UserPreferenceSettingPage"},
                    GuardRow{"/user_preference_keys", false, true, "/account", "UserPage"},
                    GuardRow{"/notification", false, false, "/notification", "NotificationPage"},
                    GuardRow{"/data_center", false, false, "/data_center", "DataCenterPage"},
                    GuardRow{"/wy_home", false, false, "/wy_home", "DeviceDiscoveryPage"}));

// Every unguarded path of the table opens its own page (the guarded ones are above).
struct PathRow {
    const char* path;
    const char* pageClass;
};

void PrintTo(const PathRow& row, std::ostream* os)
{
    *os << row.path;
}

class EveryPath : public ShellFixture, public testing::WithParamInterface<PathRow> {};

// Runs logged out, so a path that gained a login guard by mistake would land on the account tab
// and fail here. The class is compared with its namespace, unlike in the guard table.
TEST_P(EveryPath, OpensItsPage)
{
    const PathRow& row = GetParam();
    router().go(QString::fromLatin1(row.path));
    EXPECT_EQ(router().location(), QString::fromLatin1(row.path));
    QWidget* page = router().currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->metaObject()->className(), row.pageClass);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryPath,
    testing::Values(PathRow{"/start_error", "shell::AppStartErrorPage"}, PathRow{"/404", "shell::AppStartErrorPage"},
                    PathRow{"/phone_tabs", "shell::UnitPhoneNavigation"}, PathRow{"/settings", "app::SettingPage"},
                    PathRow{"/settings/dark_mode", "app::ThemeModelSetting"},
                    PathRow{"/settings/theme_color", "app::ThemeColorSettingPage"},
                    PathRow{"/settings/font_setting", "app::FontSettingPage"},
                    PathRow{"/settings/version", "app::VersionInfo"}, PathRow{"/account", "client::UserPage"},
                    PathRow{"/about_app", "app::AboutAppPage"}, PathRow{"/about_me", "app::AboutMePage"},
                    PathRow{"/term_of_service", "client::TermOfServicePage"},
                    PathRow{"/privacy_policy", "client::PrivacyPolicyPage"}, PathRow{"/manual", "client::ManualPage"},
                    PathRow{"/app_log", "client::AppLogPage"}, PathRow{"/notification", "client::NotificationPage"},
                    PathRow{"/data_center", "client::DataCenterPage"}, PathRow{"/wy_home", "client::DeviceDiscoveryPage"},
                    PathRow{"/wy_device_video", "client::VideoPlayer"}));

TEST_F(ShellFixture, TheStartPagesComeFromTheStartUp)
{
    // The router doesn't build these two pages itself. The fixture supplies plain labels for them,
    // and their texts show which one was asked for.
    const std::pair<const char*, const char*> pages[] = {{"/splash", "splash"}, {"/user_agreement", "agreement"}};
    for (const auto& [path, text] : pages) {
        router().go(QString::fromLatin1(path));
        auto* label = qobject_cast<QLabel*>(router().currentPage());
        ASSERT_NE(label, nullptr) << path;
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
    }
}

TEST_F(ShellFixture, GuardsReadTheCurrentValueNotASnapshot)
{
    router().go(QStringLiteral("/project_list"));
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
    login.setValue(true);
    // The same router refused this path a moment ago. It lets it through now, so the login flag is
    // read at each navigation.
    router().go(QStringLiteral("/project_list"));
    EXPECT_EQ(router().location(), QStringLiteral("/project_list"));
}

TEST_F(ShellFixture, PushOfAGuardedPathOpensTheAccountTabInstead)
{
    router().go(QStringLiteral("/wy_home"));
    auto pushed = router().push(QStringLiteral("/workorder"));
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
    // The account tab takes the place of the refused page on the stack; the page below remains,
    // and the pop returns to it.
    EXPECT_EQ(router().depth(), 2);
    router().pop();
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
    // A pop without a value completes the push with an invalid QVariant, so callers must check for
    // that before using the result.
    EXPECT_FALSE(support::await(std::move(pushed)).isValid());
}

TEST_F(ShellFixture, AnUnknownPathShowsTheErrorPageWithThatPath)
{
    // Four kinds of miss: an unknown name, an unknown child of a known path, the bare root, and a
    // known form without its leading slash. The location becomes /404 for each, and only the page
    // keeps the path that was asked for.
    for (const char* path : {"/nowhere", "/settings/nowhere", "/", "nowhere"}) {
        router().go(QString::fromLatin1(path));
        EXPECT_EQ(router().location(), QStringLiteral("/404")) << path;
        auto* page = qobject_cast<shell::AppStartErrorPage*>(router().currentPage());
        ASSERT_NE(page, nullptr) << path;
        EXPECT_EQ(page->errorText(), QString::fromLatin1(path));
    }
}

TEST_F(ShellFixture, PushingAnUnknownPathReplacesThePagesByTheErrorPage)
{
    router().go(QStringLiteral("/account"));
    auto pushed = router().push(QStringLiteral("/nowhere"));
    EXPECT_EQ(router().location(), QStringLiteral("/404"));
    EXPECT_EQ(router().depth(), 1) << "the error page must not sit on top of the account tab";
    auto* page = qobject_cast<shell::AppStartErrorPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->errorText(), QStringLiteral("/nowhere"));
    // The push completes although no page was opened for it; a caller awaiting it would otherwise
    // wait for ever.
    EXPECT_FALSE(support::await(std::move(pushed)).isValid());
    // The error page is the only one left, and the last page can't be popped, so the location
    // stays.
    router().pop();
    EXPECT_EQ(router().location(), QStringLiteral("/404"));
}

TEST_F(ShellFixture, NestedSettingsRoutesStack)
{
    router().go(QStringLiteral("/settings/version"));
    // A nested path opens its parent as well: /settings lies below and /settings/version on top,
    // which is why one pop leads to the settings page.
    EXPECT_EQ(router().depth(), 2);
    EXPECT_EQ(pageName(router().currentPage()), QStringLiteral("VersionInfo"));
    auto* content = router().view()->findChild<QStackedWidget*>(QStringLiteral("shellContent"));
    ASSERT_NE(content, nullptr);
    // The shell's stacked widget must show the same page the router calls current, or the two have
    // drifted apart.
    EXPECT_EQ(content->currentWidget(), router().currentPage());
    router().pop();
    EXPECT_EQ(router().location(), QStringLiteral("/settings"));
    EXPECT_EQ(pageName(router().currentPage()), QStringLiteral("SettingPage"));
    router().pop();  // the last page stays
    EXPECT_EQ(router().depth(), 1);
}

TEST_F(ShellFixture, PushCompletesWithThePoppedValue)
{
    router().go(QStringLiteral("/account"));
    auto pushed = router().push(QStringLiteral("/about_app"));
    EXPECT_EQ(pageName(router().currentPage()), QStringLiteral("AboutAppPage"));
    // The value given to pop travels through the pushed result to the caller, as a QVariant that
    // converts back to 42.
    router().pop(42);
    EXPECT_EQ(support::await(std::move(pushed)).toInt(), 42);
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
}

TEST_F(ShellFixture, APageRemovedByGoCompletesItsPushEmpty)
{
    router().go(QStringLiteral("/account"));
    auto pushed = router().push(QStringLiteral("/manual"));
    // go clears the whole stack, the pushed page included. The waiting push must still be
    // completed, with an empty value, as if the page had been popped without one.
    router().go(QStringLiteral("/wy_home"));
    EXPECT_FALSE(support::await(std::move(pushed)).isValid());
    EXPECT_EQ(router().depth(), 1);
}

// The stream is read when the page opens: the stored one, else the default on the
// hotspot host in force at that moment.
TEST_F(ShellFixture, TheVideoRouteGetsTheStreamSettingInForce)
{
    // Opens the route anew and returns the stream address the page was given. It is called three
    // times on the same path, so a page kept from the call before would show the old address.
    const auto openedStream = [this] {
        router().go(QStringLiteral("/wy_device_video"));
        auto* page = qobject_cast<client::VideoPlayer*>(router().currentPage());
        return page ? page->streamUrl() : QStringLiteral("no video page");
    };
    EXPECT_EQ(openedStream(), QStringLiteral("rtsp://127.0.0.1:554/live"));

    // The settings are copied, changed in one field and set as a whole, so the other network
    // values stay as they were.
    client::NetworkSettings moved = services->network().get();
    moved.hotspotHost = QStringLiteral("127.0.0.9");
    services->network().set(moved);
    EXPECT_EQ(openedStream(), QStringLiteral("rtsp://127.0.0.9:554/live"));

    ASSERT_TRUE(services->preferences().setString(QString::fromLatin1(client::kVideoStreamKey),
                                                  QStringLiteral("rtsp://127.0.0.1:8554/cam")));
    EXPECT_EQ(openedStream(), QStringLiteral("rtsp://127.0.0.1:8554/cam"));
}

struct TitleRow {
    const char* path;
    const char* english;
    const char* chinese;
};

void PrintTo(const TitleRow& row, std::ostream* os) { *os << row.path; }

class PlaceholderTitles : public ShellFixture, public testing::WithParamInterface<TitleRow> {};

// A page not built yet names itself by its title in the active language, never by
// its class.
TEST_P(PlaceholderTitles, ShowThePageTitleInTheActiveLanguage)
{
    // Login and debug mode are both on, so no guard leads the path away from the page under test.
    login.setValue(true);
    config.switchDebugMode(true);
    router().go(QString::fromLatin1(GetParam().path));
    auto* page = qobject_cast<client::PlaceholderPage*>(router().currentPage());
    ASSERT_NE(page, nullptr) << router().location().toStdString();
    EXPECT_EQ(page->title(), QString::fromUtf8(GetParam().english));
    EXPECT_TRUE(page->note().contains(page->title()));
    EXPECT_FALSE(page->note().contains(pageName(page)));
    config.switchLanguage(l10n::Language::zh_CN);
    support::processEvents();
    // The page stays open during the switch, so it must replace its own title and note and not
    // just read them when it is built.
    EXPECT_EQ(page->title(), QString::fromUtf8(GetParam().chinese));
    EXPECT_TRUE(page->note().contains(page->title())) << page->note().toStdString();
    config.switchLanguage(l10n::Language::en_US);
    support::processEvents();
}

// No route shows a placeholder today; the check stays for the next one.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlaceholderTitles);

}  // namespace
