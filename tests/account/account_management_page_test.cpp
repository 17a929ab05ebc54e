// The account screen opened from the account tab's header: the user loaded afresh,
// the vendor switches, the password change and the log-out.

#include "account_fixture.h"

#include "ui/components/toast.h"
#include "ui/pages/account/account_management_page.h"
#include "support/recording_dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace accounttest {
namespace {

using client::AccountManagementPage;
using support::FakeCloud;
using support::FakeResponse;

const QString kChangePassword = QStringLiteral("ZivAuthUser__qev_changeMyPassword");

// Prepares the cloud's user and puts recording dialogs on the root view, so a confirmation is
// recorded and answered from `confirmAnswer` instead of waiting for a person.
class AccountPage : public AccountFixture {
protected:
    AccountPage()
    {
        // The department id "vendor" is what brings up the switches, and of the two roles just the
        // first contains "admin". Tests change single fields of this user later.
        cloud.user = client::Json::parse(R"({
            "id": {"entityType": "USER", "id": "u1"}, "email": "zoe@example.com", "authority": "TENANT_ADMIN",
            "displayName": "zoe", "userName": "zoe.w", "deptId": "vendor", "deptName": "Vendor Ltd",
            "roles": ["qev-vendor-admin", "viewer"]})");
        client::installDialogs(root.get(), &dialogs);
    }

    // Logs in and opens the screen from the tab's header, as the user does.
    AccountManagementPage* open()
    {
        logIn();
        support::processEvents();
        tab()->tapHeader();
        // The cast gives null until the account screen is the current page, so this waits for the
        // right page and not merely for a navigation.
        EXPECT_TRUE(support::waitUntil([this] { return qobject_cast<AccountManagementPage*>(router().currentPage()); }));
        auto* page = qobject_cast<AccountManagementPage*>(router().currentPage());
        // The expectation above does not end the function. If the screen never came, null is
        // returned, and each caller asserts on it.
        if (page) {
            EXPECT_TRUE(support::waitUntil([page] { return !page->isLoading(); }));
        }
        return page;
    }
    // Gives an empty string when no toast is shown, which lets callers wait for a toast by testing
    // for text.
    [[nodiscard]] QString toastText() const
    {
        const client::Toast* toast = client::shownToast(root.get());
        return toast ? toast->text() : QString();
    }
    static void fill(AccountManagementPage* page, const char* current, const char* next, const char* confirm)
    {
        page->currentField()->setText(QString::fromUtf8(current));
        page->newField()->setText(QString::fromUtf8(next));
        page->confirmField()->setText(QString::fromUtf8(confirm));
    }

    support::RecordingDialogs dialogs;
};

TEST_F(AccountPage, LoadsTheUserAfreshAndShowsIt)
{
    AccountManagementPage* page = open();
    ASSERT_NE(page, nullptr);
    // Counts afresh at each call. The check below is a lower bound, so further reads of the user
    // do not fail the test.
    const auto userReads = [this] { return cloud.http().requestsTo(QStringLiteral("/api/auth/user")).size(); };
    EXPECT_GE(userReads(), 2) << "the tab's user is cached; the screen asks again";
    EXPECT_TRUE(logs.contains(QStringLiteral("_loadCurrentUser：正在加载用户信息")));
    EXPECT_TRUE(logs.contains(QStringLiteral("_loadCurrentUser：加载结束")));
    EXPECT_FALSE(page->showsSyncing());
    // The shown values come from different fields: the initial is the first letter of the display
    // name "zoe" in upper case, the headline is the e-mail, and the rows are the user name and the
    // department name.
    EXPECT_EQ(page->initialText(), QStringLiteral("Z"));
    EXPECT_EQ(page->headlineText(), QStringLiteral("zoe@example.com"));
    EXPECT_EQ(page->rowText(0), QStringLiteral("zoe.w"));
    EXPECT_EQ(page->rowText(1), QStringLiteral("Vendor Ltd"));
    const auto tags = page->roleTags();
    // Asserted, not expected, because the lines below index both tags.
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->text(), QStringLiteral("qev-vendor-admin"));
    EXPECT_TRUE(tags[0]->styleSheet().contains(QStringLiteral("#ff7d00"))) << "admin roles in the warning colour";
    EXPECT_FALSE(tags[1]->styleSheet().contains(QStringLiteral("#ff7d00")));
    for (QLineEdit* field : {page->currentField(), page->newField(), page->confirmField()})
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_F(AccountPage, SyncingWhileTheUserLoadsAndAFailureToastAfter)
{
    logIn();
    support::processEvents();
    // Registered after the login has been processed, so the failure is meant for the screen's own
    // read. Holding the reply keeps the screen in its loading state until releaseHeld(), and only
    // then does the status 500 arrive.
    cloud.failNext("GET", QStringLiteral("/api/auth/user"), FakeResponse::json(client::Json::object(), 500).held());
    tab()->tapHeader();
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    auto* page = qobject_cast<AccountManagementPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showsSyncing());
    EXPECT_EQ(page->rowText(0), QStringLiteral("zoe@example.com")) << "the token's subject meanwhile";
    // Whether the user is a vendor is not known until the user has loaded, so there is no switch
    // yet. After the failed load there is still none.
    EXPECT_EQ(page->advancedSwitch(), nullptr);
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([page] { return !page->isLoading(); }));
    EXPECT_FALSE(page->showsSyncing());
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load user info"));
    EXPECT_EQ(page->advancedSwitch(), nullptr);
}

TEST_F(AccountPage, OnlyAVendorGetsTheSwitchesAndTheyFollowTheConfiguration)
{
    AccountManagementPage* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->debugSwitch(), nullptr);
    EXPECT_FALSE(page->debugSwitch()->isChecked());
    page->debugSwitch()->click();
    // The click has to reach the configuration first. The switch is checked after that, once
    // pending events have run.
    ASSERT_TRUE(support::waitUntil([this] { return config().state().debugMode == true; }));
    support::processEvents();
    EXPECT_TRUE(page->debugSwitch()->isChecked());
    // Now the other direction: a change made in the configuration must show on the switch, and a
    // click on it must turn the mode off again.
    config().switchAdvancedMode(true);
    support::processEvents();
    EXPECT_TRUE(page->advancedSwitch()->isChecked());
    page->advancedSwitch()->click();
    EXPECT_TRUE(support::waitUntil([this] { return config().state().advancedMode == false; }));

    // Closes the screen and opens it again, since the changed department is seen only by a new
    // load. "Vendor" differs from "vendor" in case alone, which is enough to lose the switches.
    router().pop();
    cloud.user["deptId"] = "Vendor";
    tab()->tapHeader();
    ASSERT_TRUE(support::waitUntil([this] { return qobject_cast<AccountManagementPage*>(router().currentPage()); }));
    page = qobject_cast<AccountManagementPage*>(router().currentPage());
    ASSERT_TRUE(support::waitUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->debugSwitch(), nullptr);
}

// One submission of the password form and its outcome. `reply` decides both what the cloud answers
// and whether a request is expected; `toast` is the beginning of the message; `cleared` tells
// whether the fields are emptied or keep what was typed.
struct PasswordRow {
    const char* name;
    const char* current;
    const char* next;
    const char* confirm;
    std::optional<FakeResponse> reply;  // none: the request is not sent
    const char* toast;
    bool cleared;
};

// GoogleTest finds this overload by argument type and prints the row's name for a failed case
// instead of its raw bytes.
void PrintTo(const PasswordRow& row, std::ostream* os) { *os << row.name; }

class PasswordChange : public AccountPage, public testing::WithParamInterface<PasswordRow> {};

TEST_P(PasswordChange, ToastRequestAndFields)
{
    AccountManagementPage* page = open();
    ASSERT_NE(page, nullptr);
    const PasswordRow& row = GetParam();
    if (row.reply)
        cloud.serveZiv(kChangePassword, *row.reply);
    support::ConsoleCapture console;
    fill(page, row.current, row.next, row.confirm);
    page->changeButton()->click();
    // A sent request ends with a toast and an enabled button, and the wait needs both, so their
    // order does not matter. A form stopped by its own checks needs no wait, just the pending
    // events.
    if (row.reply)
        ASSERT_TRUE(support::waitUntil([&] { return !toastText().isEmpty() && page->changeButton()->isEnabled(); }));
    else
        support::processEvents();
    // Only the beginning is compared, because a failure message carries further detail after
    // "Failed to change password: ".
    EXPECT_TRUE(toastText().startsWith(QString::fromUtf8(row.toast))) << toastText().toStdString();
    EXPECT_EQ(cloud.zivCalls(kChangePassword).size(), row.reply ? 1 : 0);
    if (row.reply) {
        // The passwords must arrive exactly as typed. In the trailing blank row "Old-Secret-1 " is
        // sent with its blank.
        const client::Json sent = cloud.zivCalls(kChangePassword).at(0)["data"];
        EXPECT_EQ(sent["oldPassword"], row.current);
        EXPECT_EQ(sent["newPassword"], row.next);
    }
    EXPECT_EQ(page->currentField()->text(), row.cleared ? QString() : QString::fromUtf8(row.current));
    EXPECT_EQ(page->newField()->text(), row.cleared ? QString() : QString::fromUtf8(row.next));
    EXPECT_EQ(page->confirmField()->text(), row.cleared ? QString() : QString::fromUtf8(row.confirm));
    EXPECT_EQ(page->changeButton()->text(), QStringLiteral("Change Password"));
    // Taken after the change has finished, so the whole exchange is covered by the search for
    // passwords below.
    const QString printed = console.take();
    for (const char* secret : {row.current, row.next}) {
        // An empty string is contained in every text, so the "empty field" row would fail the
        // checks below without this skip. Very short values are left out too, as they could turn
        // up by chance.
        if (QByteArray(secret).trimmed().size() < 3)
            continue;
        EXPECT_FALSE(logs.joined().contains(QString::fromUtf8(secret))) << secret;
        EXPECT_FALSE(printed.contains(QString::fromUtf8(secret))) << secret;
    }
}

// The first four rows have a reply and reach the cloud; the last three are stopped by the form. A
// success body may be null or true. The trailing blank row passes because "Old-Secret-1 " is not
// equal to "Old-Secret-1", while the "unchanged" row repeats the old password exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChange,
    testing::Values(
        PasswordRow{"accepted", "Old-Secret-1", "New-Secret-2", "New-Secret-2", FakeCloud::zivOk(nullptr),
                    "Password changed successfully", true},
        PasswordRow{"trailing blank passes", "Old-Secret-1", "Old-Secret-1 ", "Old-Secret-1 ",
                    FakeCloud::zivOk(true), "Password changed successfully", true},
        PasswordRow{"refused in the body", "Old-Secret-1", "New-Secret-2", "New-Secret-2",
                    FakeCloud::zivRefusal(1, QStringLiteral("old password is wrong")),
                    "Failed to change password: ", false},
        PasswordRow{"401", "Old-Secret-1", "New-Secret-2", "New-Secret-2",
                    FakeCloud::errorReply(401, 10, QStringLiteral("Authentication failed")),
                    "Failed to change password: ", false},
        PasswordRow{"empty field", "Old-Secret-1", "", "New-Secret-2", std::nullopt,
                    "Please fill in all password fields", false},
        PasswordRow{"mismatch", "Old-Secret-1", "New-Secret-2", "New-Secret-3", std::nullopt,
                    "The new passwords do not match", false},
        PasswordRow{"unchanged", "Old-Secret-1", "Old-Secret-1", "Old-Secret-1", std::nullopt,
                    "The new password cannot be the same as the old password", false}));

TEST_F(AccountPage, OnePasswordChangeAtATime)
{
    AccountManagementPage* page = open();
    ASSERT_NE(page, nullptr);
    // The held reply keeps the first request open, so the button can be examined in its busy
    // state.
    cloud.serveZiv(kChangePassword, FakeCloud::zivOk(nullptr).held());
    fill(page, "Old-Secret-1", "New-Secret-2", "New-Secret-2");
    page->changeButton()->click();
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_EQ(page->changeButton()->text(), QStringLiteral("Submitting..."));
    EXPECT_FALSE(page->changeButton()->isEnabled());
    // click() does nothing on a disabled button, so the signal is raised directly. This tests that
    // the page itself ignores a second submission, which the single call counted at the end
    // confirms.
    QMetaObject::invokeMethod(page->changeButton(), "clicked");
    support::processEvents();
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([page] { return page->changeButton()->isEnabled(); }));
    EXPECT_EQ(cloud.zivCalls(kChangePassword).size(), 1);
}

TEST_F(AccountPage, LogOutAsksThenClosesAfterTheWait)
{
    AccountManagementPage* page = open();
    ASSERT_NE(page, nullptr);
    // `confirmAnswer` has not been set yet, and this first round counts as a cancel: the question
    // is recorded, but the user stays logged in on the same page.
    page->logoutButton()->click();
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Confirm Log Out"));
    EXPECT_EQ(router().currentPage(), page) << "cancelled: nothing changes";
    EXPECT_TRUE(tb().loggedIn());

    // The second round agrees. The login ends at once, but the page stays until the clock has
    // moved.
    dialogs.confirmAnswer = true;
    QPointer<AccountManagementPage> guard(page);
    page->logoutButton()->click();
    support::processEvents();
    EXPECT_FALSE(tb().loggedIn());
    EXPECT_EQ(router().currentPage(), page) << "the one-second wait runs first";
    // The wait runs on the test clock, so advancing it by 1000 ends it without a real second
    // passing. The router must then be back at the tab.
    services.clock.advance(1000);
    ASSERT_TRUE(support::waitUntil([&] { return router().currentPage() == tab(); }));
}

}  // namespace
}  // namespace accounttest
