/*
 * Exercises the account tab over a fake cloud: what its header, menu and the navigation rail show
 * when logged out, after a login, and as language, debug mode, user name and unread count change.
 * The tests change state through the fixture, let pending events run or wait for a condition, then
 * read the same widgets again. Time comes from a manual clock, so a log-out has to be started, the
 * clock moved on by kLogoutDelayMs, and the log-out awaited after that. A completed login page is
 * imitated by logIn() followed by popping the page with a true result, which sets off the steps
 * that end in the "login success" log line.
 */
#include "account_fixture.h"
#include "support/screen_probe.h"
#include "ui/components/elided_label.h"
#include "ui/components/toast.h"

#include "base/l10n/app_l10n_scope.h"
#include "ui/pages/account/account_management_page.h"
#include "ui/pages/login/login_page.h"
#include "ui/shell/app_desk_navigation.h"
#include "ui/shell/desk_navigation_rail.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using accounttest::AccountFixture;
using client::MePageItem;

// Compared as a whole list, so order and absence count too: a Work Orders row shown while logged
// out fails the comparison.
const QStringList kLoggedOutItems{"User Manual", "About App", "Contact Us", "Terms of Service", "Privacy Policy"};

class AccountTab : public AccountFixture {
protected:
    // Opens the login page from the header, its configuration refused so no web view starts.
    client::LoginPage* openLoginPage()
    {
        // The refusal has to be queued before the tap, because the login page asks for its
        // configuration as it opens.
        cloud.failNext("GET", QStringLiteral("/api/auth/sso-config"),
                       support::FakeCloud::errorReply(500, 2, QStringLiteral("sso off")));
        tab()->tapHeader();
        support::processEvents();
        // The cast gives null if the tap led elsewhere, as it does while logged in, so callers
        // assert the result before using it.
        return qobject_cast<client::LoginPage*>(router().currentPage());
    }

    // On one line and not cut: a wrapped name once showed "Not Logged In" on three lines.
    [[nodiscard]] bool nameShownWhole() const
    {
        // Pending layout runs first, since eliding depends on the width the label has been given.
        support::processEvents();
        auto* name = tab()->findChild<client::ElidedLabel*>(QStringLiteral("accountName"));
        return name && name->isVisible() && !name->isElided();
    }

    // Three cells are expected while logged out and four while logged in.
    [[nodiscard]] std::size_t railCells() const
    {
        return root->findChild<shell::DeskNavigationRail*>()->cells().size();
    }
};

TEST_F(AccountTab, LoggedOutShowsNoUnreadButtonNoWorkOrdersAndLeadsToTheLoginPage)
{
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->nameText(), QStringLiteral("Not Logged In"));
    EXPECT_TRUE(nameShownWhole());
    EXPECT_EQ(tab()->unreadButton(), nullptr);
    EXPECT_EQ(tab()->menu()->itemTitles(), kLoggedOutItems);

    auto* login = openLoginPage();
    ASSERT_TRUE(login);
    // The refusal arrives asynchronously, so the stage is awaited before the error text is read.
    ASSERT_TRUE(support::waitUntil([&] { return login->stage() == client::LoginPage::Stage::failed; }));
    EXPECT_EQ(login->errorBoxText(), QStringLiteral("sso off"));
    EXPECT_EQ(login->webView(), nullptr);
    // The login page lies on top of the tab without changing the location.
    EXPECT_EQ(router().location(), QStringLiteral("/account"));

    // Back without a result: nothing changes, nothing is recorded.
    login->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
    support::processEvents();
    EXPECT_EQ(router().currentPage(), tab());
    EXPECT_FALSE(logs.contains(QStringLiteral("login success")));
}

TEST_F(AccountTab, ALoginUpdatesTheHeaderMenuAndRailWithoutReopening)
{
    // Set before logIn(), as the login is what makes the tab ask for the count.
    unread = 3;
    EXPECT_EQ(railCells(), 3U);
    // Kept to prove that the login updates this very page object and does not build a new one.
    client::UserPage* shown = tab();
    logIn();
    ASSERT_EQ(tab(), shown);
    EXPECT_EQ(railCells(), 4U);
    EXPECT_EQ(tab()->nameText(), QStringLiteral("Ada Field"));
    EXPECT_TRUE(nameShownWhole());
    ASSERT_TRUE(tab()->unreadButton());
    EXPECT_TRUE(support::waitUntil([&] { return tab()->unreadButton()->text() == QStringLiteral("3"); }));
    const auto& entries = tab()->menu()->entries();
    // Guards the indexing below: the language row is expected at 1 and Work Orders at 2.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[1].kind, MePageItem::Entry::Kind::language);
    EXPECT_EQ(entries[2].title, QStringLiteral("Work Orders"));
    EXPECT_EQ(entries[2].path, QStringLiteral("/workorder"));

    // The current user changing renames the header at once.
    cloud.user["displayName"] = "Site Lead";
    (void)support::await(tb().syncCurrentUser(true));
    EXPECT_EQ(tab()->nameText(), QStringLiteral("Site Lead"));

    // A log-out elsewhere: back to the logged-out header and menu.
    auto logout = tb().logout();
    // Read before the log-out has finished: the header must change on the call itself, not after
    // the delay.
    EXPECT_EQ(tab()->nameText(), QStringLiteral("Not Logged In"));
    EXPECT_EQ(tab()->unreadButton(), nullptr);
    EXPECT_EQ(tab()->menu()->itemTitles(), kLoggedOutItems);
    EXPECT_EQ(railCells(), 3U);
    // The log-out waits on the manual clock, so awaiting it without this step would not end.
    services.clock.advance(cloud::kLogoutDelayMs);
    support::await(std::move(logout));
}

TEST_F(AccountTab, NoUnreadMessagesShowTheIconAloneAndClosingTheInboxAsksAgain)
{
    logIn();
    // Counts requests because the button has no text both before the answer and after a count of
    // zero, so the text can't tell when the answer came.
    const auto asked = [&] { return cloud.zivCalls(QStringLiteral("QevUmsInbox__getInboxConnectInfo")).size(); };
    ASSERT_TRUE(support::waitUntil([&] { return asked() == 1; }));
    support::processEvents();
    EXPECT_TRUE(tab()->unreadButton()->text().isEmpty());
    EXPECT_FALSE(tab()->unreadButton()->icon().isNull());

    // Changed after the first answer, so 12 can reach the button through the second request alone,
    // the one sent once the inbox is popped.
    unread = 12;
    tab()->unreadButton()->click();
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/notification"));
    router().pop();
    ASSERT_TRUE(support::waitUntil([&] { return asked() == 2; }));
    EXPECT_TRUE(support::waitUntil([&] { return tab()->unreadButton()->text() == QStringLiteral("12"); }));
}

TEST_F(AccountTab, AFailedUnreadCountOnlyHidesTheNumber)
{
    // Served before the login so that the first count is already refused; the button must still
    // appear, without a number.
    cloud.serveZiv(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), support::FakeCloud::zivRefusal(500, "down"));
    logIn();
    support::processEvents(10);
    ASSERT_TRUE(tab()->unreadButton());
    EXPECT_TRUE(tab()->unreadButton()->text().isEmpty());
}

TEST_F(AccountTab, LoggedInTheHeaderOpensTheAccountPage)
{
    logIn();
    tab()->tapHeader();
    support::processEvents();
    EXPECT_TRUE(qobject_cast<client::AccountManagementPage*>(router().currentPage()));
    router().pop();
    support::processEvents();
    EXPECT_EQ(router().currentPage(), tab());
}

// One language and the header name expected in it for a user with first name Ada and last name
// Field.
struct NameOrderRow {
    l10n::Language language;
    const char* expected;
};

// GoogleTest finds this by argument lookup and prints the expected name in its messages instead of
// the raw bytes of the row.
void PrintTo(const NameOrderRow& row, std::ostream* os) { *os << row.expected; }

class NameOrder : public AccountFixture, public testing::WithParamInterface<NameOrderRow> {};

TEST_P(NameOrder, ChineseWritesTheLastNameFirst)
{
    logIn();
    // Switched after the login, so the header has to rebuild the name from the user it already
    // has.
    config().switchLanguage(GetParam().language);
    support::processEvents();
    EXPECT_EQ(tab()->nameText(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Languages, NameOrder,
                         testing::Values(NameOrderRow{l10n::Language::zh_CN, "Field Ada"},
                                         NameOrderRow{l10n::Language::zh_HK, "Field Ada"},
                                         NameOrderRow{l10n::Language::en_US, "Ada Field"},
                                         NameOrderRow{l10n::Language::ru_RU, "Ada Field"}));

struct AdminRow {
    const char* name;
    // Three states: nullopt means never set, which is not the same as switched off.
    std::optional<bool> advancedBefore;
    const char* roles;  // JSON list
    std::optional<bool> advancedAfter;
};

void PrintTo(const AdminRow& row, std::ostream* os) { *os << row.name; }

class AdminAtLogin : public AccountTab, public testing::WithParamInterface<AdminRow> {};

// An admin role turns nullopt into true but leaves a stored false alone; a viewer's nullopt stays
// nullopt.
TEST_P(AdminAtLogin, SwitchesAdvancedModeOnOnlyWhenItWasNeverSet)
{
    const AdminRow& row = GetParam();
    // Calling the switch for an unset row, even with false, would store a choice and lose the case
    // under test.
    if (row.advancedBefore)
        config().switchAdvancedMode(*row.advancedBefore);
    cloud.user["roles"] = client::Json::parse(row.roles);
    auto* login = openLoginPage();
    ASSERT_TRUE(login);
    logIn();
    // The true result is what marks the login as done; leaving the page without one logs no "login
    // success".
    ASSERT_TRUE(router().popPage(login, true));
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("login success")); }));
    support::processEvents();
    EXPECT_EQ(config().state().advancedMode, row.advancedAfter);
}

TEST_F(AccountTab, WithoutAKeychainTheFirstLoginOfTheRunSaysItLastsForThisRunOnly)
{
    struct Row {
        bool keychain;
        QString afterFirst, afterSecond;
    };
    const QString notice = QStringLiteral("There is no system keychain: you stay signed in until Quorvane closes");
    // Both rows run in one fixture, and the order matters: two logins with a keychain must not use
    // up the notice that the first login without one has to show.
    for (const Row& row : {Row{true, {}, {}}, Row{false, notice, {}}}) {
        services.secure.forThisRunOnly = !row.keychain;
        for (const QString& expected : {row.afterFirst, row.afterSecond}) {
            // Removes the toasts of earlier rounds so that toastText() can't read an old notice.
            qDeleteAll(root->findChildren<client::Toast*>());
            auto* login = openLoginPage();
            ASSERT_TRUE(login);
            logIn();
            // The previous round logged "login success" too; without clearing, the wait below
            // would end at once.
            client::clearLogs();
            ASSERT_TRUE(router().popPage(login, true));
            ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("login success")); }));
            support::processEvents();
            EXPECT_EQ(support::toastText(*root), expected) << "keychain " << row.keychain;
            // Each round must end logged out, or the next header tap would open the account page
            // instead of the login page.
            auto logout = tb().logout();
            services.clock.advance(cloud::kLogoutDelayMs);
            support::await(std::move(logout));
            support::processEvents();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdminAtLogin,
    testing::Values(AdminRow{"adminUnset", std::nullopt, R"(["qev-platform-admin"])", true},
                    AdminRow{"adminOff", false, R"(["ziv-admin"])", false},
                    AdminRow{"userUnset", std::nullopt, R"(["viewer"])", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountTab, DebugModeAddsViewLogsAtOnceBetweenTheManualGapAndAbout)
{
    EXPECT_FALSE(tab()->menu()->itemTitles().contains(QStringLiteral("View Logs")));
    config().switchDebugMode(true);
    const auto& entries = tab()->menu()->entries();
    // Stays -1 if there is no such row; the check for more than 1 also keeps the two look-backs in
    // range.
    qsizetype logs = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].title == QStringLiteral("View Logs"))
            logs = i;
    }
    ASSERT_GT(logs, 1);
    EXPECT_EQ(entries[logs - 1].kind, MePageItem::Entry::Kind::gap);
    EXPECT_EQ(entries[logs - 2].title, QStringLiteral("User Manual"));
    EXPECT_EQ(entries[logs + 1].title, QStringLiteral("About App"));
    EXPECT_EQ(entries[logs].path, QStringLiteral("/app_log"));
    config().switchDebugMode(false);
    EXPECT_FALSE(tab()->menu()->itemTitles().contains(QStringLiteral("View Logs")));
}

TEST_F(AccountTab, AMenuRowOpensItsPathAboveTheTab)
{
    QPushButton* about = nullptr;
    for (auto* row : tab()->menu()->findChildren<QPushButton*>(QStringLiteral("menuRow"))) {
        if (row->property("path").toString() == QStringLiteral("/about_app"))
            about = row;
    }
    ASSERT_TRUE(about);
    // One level deeper afterwards shows that the page was pushed over the tab and did not replace
    // it.
    const int depth = router().depth();
    about->click();
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/about_app"));
    EXPECT_EQ(router().depth(), depth + 1);
    router().pop();
    support::processEvents();
    EXPECT_EQ(router().currentPage(), tab());
}

TEST_F(AccountTab, OpeningTheTabLoggedOutRestoresAStoredLogin)
{
    const auto pair = cloud.issueTokens();
    services.secure.values.insert(QStringLiteral("tb_client.jwt_token"), pair.token);
    // Leaves the tab and comes back, as opening it is what triggers the restore from the stored
    // token.
    router().go(QStringLiteral("/wy_home"));
    router().go(QStringLiteral("/account"));
    ASSERT_TRUE(support::waitUntil([&] { return tb().loggedIn() && tab()->unreadButton(); }));
    EXPECT_TRUE(support::waitUntil([&] { return tab()->nameText() == QStringLiteral("Ada Field"); }));
}

}  // namespace
