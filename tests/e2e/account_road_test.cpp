// The account road of a signed-in user: the inbox from the account tab, its unread
// messages cleared, the password changed on the account page, and the log-out that
// leaves the logged-out shell.

#include "office_fixture.h"

#include "ui/components/paged_list_view.h"
#include "ui/pages/account/account_management_page.h"
#include "ui/pages/account/me_page_item.h"
#include "ui/pages/account/user_page.h"
#include "ui/pages/notification/notification_page.h"

#include <QPushButton>

namespace e2e {
namespace {

// Used to serve the answer, to count the calls and to build the expected write, so the three
// cannot drift apart.
const QString kChangePassword = QStringLiteral("ZivAuthUser__qev_changeMyPassword");
// The two passwords differ, so a request with old and new swapped would fail the checks.
const QString kOldPassword = QStringLiteral("Quay-Old-7731");
const QString kNewPassword = QStringLiteral("Quay-New-8842");

// Each step starts where the one before ended. clearInbox() goes back to the account tab,
// changePassword() starts there and stays on the account page, and logOut() needs that page to be
// current.
class AccountRoad : public OfficeRoad {
protected:
    AccountRoad()
    {
        // The answer is in place before any step runs: a success that carries null as its data.
        cloud.serveZiv(kChangePassword, support::FakeCloud::zivOk(nullptr));
        secrets << kOldPassword << kNewPassword;
    }

    // The account tab's unread button opens the inbox; Clear asks and marks all read.
    void clearInbox()
    {
        // A failed ASSERT inside a helper leaves only that helper. The wrapper makes this step
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(openTab(shell::AppTab::mine));
        auto* tab = waitForPage<client::UserPage>();
        ASSERT_NE(tab, nullptr);
        // The button may not exist yet, so each round checks the pointer before asking whether it
        // is visible.
        ASSERT_TRUE(support::waitUntil([&] { return tab->unreadButton() && tab->unreadButton()->isVisible(); }));
        // The number may arrive after the button shows. This looks only for the digit 2, so 12
        // would pass too; the card count in the inbox settles that it is two.
        ASSERT_TRUE(support::waitUntil([&] { return tab->unreadButton()->text().contains(QLatin1Char('2')); }))
            << "unread " << tab->unreadButton()->text().toStdString();
        click(tab->unreadButton());
        auto* inbox = waitForPage<client::NotificationPage>();
        ASSERT_NE(inbox, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return inbox->cards().size() == 2; }))
            << "the unread tab shows " << inbox->cards().size();
        // The messages are cleared only after the question is confirmed, so the toast is awaited
        // after the answer.
        click(inbox->clearUnreadButton());
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Clear unread messages?")));
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Unread messages cleared"); }))
            << lastToast().toStdString();
        // Checked without a wait: by the time the toast is up, the list must already be empty.
        EXPECT_TRUE(inbox->cards().isEmpty());
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // The header of the account tab opens the account page; the password form sends
    // the change once.
    void changePassword()
    {
        // Does not open the tab itself but relies on the inbox step having gone back to it.
        auto* tab = waitForPage<client::UserPage>();
        ASSERT_NE(tab, nullptr);
        QWidget* header = nullptr;
        // The row is looked up anew in each round and kept for the click below. The name must be
        // there too, since the row can be visible before it is filled.
        ASSERT_TRUE(support::waitUntil([&] {
            header = tab->findChild<QWidget*>(QStringLiteral("accountHeaderRow"));
            return header && header->isVisible() && !tab->nameText().isEmpty();
        })) << "the header shows no name";
        // Clicked 12 pixels from the left edge at half height; a row 60 high is hit at (12, 30).
        click(header, QPoint(12, header->height() / 2));
        auto* page = waitForPage<client::AccountManagementPage>();
        ASSERT_NE(page, nullptr);
        // Typing starts only when loading has ended.
        ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading(); }));
        type(page->currentField(), kOldPassword);
        type(page->newField(), kNewPassword);
        type(page->confirmField(), kNewPassword);
        click(page->changeButton());
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Password changed successfully"); }))
            << lastToast().toStdString();
        // An ASSERT, because at(0) below needs an entry. The exact count also catches a change
        // sent twice.
        ASSERT_EQ(cloud.zivCalls(kChangePassword).size(), 1);
        EXPECT_EQ(cloud.zivCalls(kChangePassword).at(0)["data"]["oldPassword"], kOldPassword.toStdString());
        EXPECT_EQ(cloud.zivCalls(kChangePassword).at(0)["data"]["newPassword"], kNewPassword.toStdString());
        // After a success the form no longer holds the old password.
        EXPECT_TRUE(page->currentField()->text().isEmpty());
    }

    // Log out asks, signs out, and after its wait the logged-out account tab shows.
    void logOut()
    {
        auto* page = waitForPage<client::AccountManagementPage>();
        ASSERT_NE(page, nullptr);
        click(page->logoutButton());
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Confirm Log Out")));
        // Checked before the clock moves: the login ends with the confirmed answer and not after
        // the wait that follows.
        EXPECT_FALSE(services->tbClient().loggedIn());
        // The wait before the account tab returns runs on the fake clock, so it passes only
        // through this step.
        services.clock.advance(1000);
        auto* tab = waitForPage<client::UserPage>();
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(tab->menu()->loggedIn());
        // Holds whether the button is gone or merely hidden.
        EXPECT_FALSE(tab->unreadButton() && tab->unreadButton()->isVisible());
    }
};

TEST_F(AccountRoad, ClearsTheInboxChangesThePasswordAndLogsOut)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(clearInbox());
    ASSERT_NO_FATAL_FAILURE(changePassword());
    ASSERT_NO_FATAL_FAILURE(logOut());

    // The whole list is compared in order, one write for each step, so an extra, repeated or
    // misplaced write fails the test.
    EXPECT_EQ(cloudWrites(), (Writes{QStringLiteral("POST /r/QevUmsInbox__markAllRead"),
                                     QStringLiteral("POST /r/") + kChangePassword,
                                     QStringLiteral("POST /api/auth/logout")}));
    // None of the account steps may write to the instrument.
    EXPECT_TRUE(instrumentWrites(hotspot).isEmpty());
    endChecks();
}

}  // namespace
}  // namespace e2e
