// The inbox screen as the user drives it: the tabs, pages as the list scrolls,
// marking one or all read, the login coming and going, stale answers dropped.

#include "inbox_fixture.h"

#include "ui/components/pull_to_refresh.h"

#include <QToolButton>

namespace inboxtest {
namespace {

using Shown = client::PagedListView::Shown;

TEST_F(InboxFixture, UnreadTabOffsetsShowEveryUnreadMessageOnce)
{
    // All 25 are unread and a page holds ten, so the two loads below leave five messages for a
    // third page.
    seed(inboxEntries(25));
    open();
    ASSERT_EQ(shownIds().size(), 10);
    scrollToEnd();
    ASSERT_EQ(shownIds().size(), 20);
    page->list()->list()->scrollToTop();
    settle();
    for (const char* id : {"m02", "m07", "m15"}) {
        clickGotIt(QString::fromLatin1(id));
        settle();
        // On this tab a marked row leaves the list once its request has been answered, so the next
        // click waits for that.
        ASSERT_TRUE(support::waitUntil([&] { return card(QString::fromLatin1(id)) == nullptr; })) << id;
    }
    EXPECT_EQ(shownIds().size(), 17);
    scrollToEnd();
    // The second scroll shows that the list has ended: the third page brought the last five, and
    // no fourth request may follow.
    scrollToEnd();

    // The offset is the number of rows still shown, 20 - 3 = 17. The three marked messages have
    // also left the platform's list, so m21 now stands at 17; asking from 20 would skip m21, m22
    // and m23.
    EXPECT_EQ(askedOffsets(), (QList<qint64>{0, 10, 17})) << "the platform's unread list shrank by the three";
    EXPECT_EQ(askedUnreadOnly(), (QList<bool>{true, true, true}));
    // The key counts pages and the offset counts rows, so removing rows must not move the key.
    EXPECT_EQ(page->paging().keys(), (QList<int>{0, 1, 2})) << "the page key goes on";
    QStringList expected;
    for (int i = 1; i <= 25; ++i) {
        if (i != 2 && i != 7 && i != 15)
            expected << QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(shownIds(), expected);
    EXPECT_FALSE(page->paging().hasNextPage());
}

TEST_F(InboxFixture, CardsShowTheRowAndItsButton)
{
    // Of the three, m02 is read. The unread tab would leave it out, so the cards are checked on
    // the other tab.
    Json entries = inboxEntries(3, 2);
    // A time of zero stands for an unknown one and is shown as "--".
    entries[2]["createdAt"] = 0;
    // An entry without an id could not be marked as read later, and the page leaves it out: three
    // cards are shown for four entries.
    Json noId = Json::object();
    noId["title"] = "dropped";
    entries.push_back(noId);
    seed(entries);
    open();
    page->tabButton(NotificationTab::all)->click();
    settle();
    ASSERT_EQ(shownIds(), (QStringList{"m01", "m02", "m03"}));
    EXPECT_EQ(card("m01")->button()->text(), QStringLiteral("Got it"));
    EXPECT_TRUE(card("m01")->button()->isEnabled());
    EXPECT_EQ(card("m02")->button()->text(), QStringLiteral("Read"));
    EXPECT_FALSE(card("m02")->button()->isEnabled());
    EXPECT_EQ(card("m03")->timeText(), QStringLiteral("--"));
    // The expected text comes from the page's own formatting function, so this checks which time
    // the card was given, one minute before the base, and not the wording.
    EXPECT_EQ(card("m01")->timeText(), client::notificationTimeText(1767005000000LL - 60000LL,
                                                                    l10n::AppL10n::of()));
}

TEST_F(InboxFixture, APageOfOnlyIdlessEntriesIsEmpty)
{
    Json entries = Json::array();
    entries.push_back(Json::parse(R"({"title": "no id", "readFlag": false})"));
    // An id that is present but empty counts the same as a missing one. The page is then shown as
    // empty, not as an error, with a text of its own for each tab.
    entries.push_back(Json::parse(R"({"inboxId": "", "id": "", "readFlag": false})"));
    seed(entries);
    open();
    EXPECT_EQ(page->list()->shown(), Shown::empty);
    EXPECT_EQ(shownListText(), QStringLiteral("No unread messages"));
    page->tabButton(NotificationTab::all)->click();
    settle();
    EXPECT_EQ(page->list()->shown(), Shown::empty);
    EXPECT_EQ(shownListText(), QStringLiteral("No messages"));
}

TEST_F(InboxFixture, AFailedPageIsLoggedAndOffersRetry)
{
    seed(inboxEntries(2));
    // Queued before open(), because opening the page already sends the first request.
    cloud.failNext("POST", zivPath(kInbox), FakeCloud::errorReply(500, 2, QStringLiteral("inbox down")));
    open();
    EXPECT_EQ(page->list()->shown(), Shown::firstPageError);
    EXPECT_EQ(shownListText(), QStringLiteral("Failed to load messages. Pull down or tap to retry."));
    // The log names the tab with a fixed Chinese label, although the texts on screen are English
    // here.
    EXPECT_TRUE(logs.contains(QStringLiteral("NotificationPage._fetchPage failed, pageKey: 0, tab: 未读, error: ")))
        << logs.joined().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("inbox down")));
    page->list()->firstPageRetry()->click();
    settle();
    EXPECT_EQ(shownIds(), (QStringList{"m01", "m02"}));
    // The retry asks for the failed page again, so the offset is 0 both times.
    EXPECT_EQ(askedOffsets(), (QList<qint64>{0, 0}));
}

TEST_F(InboxFixture, TabsAndClearUnreadWaitWhileTheListLoads)
{
    seed(inboxEntries(3, 3));
    // The first answer is held, so the page stays loading while the tabs and the button are tried.
    cloud.failNext("POST", zivPath(kInbox), FakeCloud::zivOk(Json::parse(R"({"items": [], "hasMore": false})")).held());
    // Built by hand, because open() waits for the load to end and would run into its time-out
    // here.
    page = new NotificationPage(*services, &window);
    window.layout()->addWidget(page);
    window.show();
    ASSERT_TRUE(waitForHeld(1));
    ASSERT_TRUE(page->paging().isLoading());
    EXPECT_FALSE(page->clearUnreadButton()->isEnabled());
    // A tab click during a load is dropped, not kept for later: the tab stays the same now, and
    // the next request is not sent until the click after the release.
    page->tabButton(NotificationTab::all)->click();
    EXPECT_EQ(page->currentTab(), NotificationTab::unread);
    page->tabButton(NotificationTab::unread)->click();
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 1);

    cloud.http().releaseHeld();
    settle();
    EXPECT_TRUE(page->clearUnreadButton()->isEnabled());
    page->tabButton(NotificationTab::all)->click();
    EXPECT_EQ(page->currentTab(), NotificationTab::all);
    settle();
    EXPECT_EQ(askedUnreadOnly(), (QList<bool>{true, false}));
    // Changing the tab starts a new list, so it asks from offset 0 again.
    EXPECT_EQ(askedOffsets(), (QList<qint64>{0, 0}));
    EXPECT_EQ(shownIds().size(), 3);
    page->tabButton(NotificationTab::all)->click();
    settle();
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 2) << "the current tab does not react";
}

// ---- marking one read ---------------------------------------------------------------------

TEST_F(InboxFixture, ButtonsStayDisabledWhileTheirRequestsRun)
{
    seed(inboxEntries(4));
    open();
    // The 2 covers both clicks below: each request gets a held answer of its own, so the two are
    // under way together.
    cloud.failNext("POST", zivPath(kMarkRead), FakeCloud::zivOk(true).held(), 2);
    clickGotIt(QStringLiteral("m01"));
    clickGotIt(QStringLiteral("m03"));
    ASSERT_TRUE(waitForHeld(2));
    EXPECT_FALSE(card("m01")->button()->isEnabled());
    EXPECT_FALSE(card("m03")->button()->isEnabled());
    // Just the rows with a running request are disabled; the others can still be clicked.
    EXPECT_TRUE(card("m02")->button()->isEnabled());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] { return shownIds() == QStringList{"m02", "m04"}; }))
        << shownIds().join(',').toStdString();
    EXPECT_TRUE(card("m02")->button()->isEnabled());
}

struct MarkFailure {
    const char* name;
    FakeResponse response;
};

// GoogleTest would otherwise print the bytes of the struct as the parameter, so this gives it the
// row's name.
void PrintTo(const MarkFailure& row, std::ostream* os) { *os << row.name; }

class MarkReadFails : public InboxFixture, public testing::WithParamInterface<MarkFailure> {};

TEST_P(MarkReadFails, LeavesTheRowAsItWas)
{
    seed(inboxEntries(2));
    open();
    // The page opens on the unread tab, so the first click changes nothing and the first round
    // runs there. Both tabs are needed, since a successful mark removes the row on one and turns
    // it read on the other.
    for (NotificationTab tab : {NotificationTab::unread, NotificationTab::all}) {
        page->tabButton(tab)->click();
        settle();
        cloud.failNext("POST", zivPath(kMarkRead), GetParam().response);
        clickGotIt(QStringLiteral("m01"));
        // The button is disabled while its request runs, so seeing it enabled again means that the
        // failure has been handled.
        ASSERT_TRUE(support::waitUntil([this] { return card("m01") && card("m01")->button()->isEnabled(); }));
        EXPECT_EQ(toastText(), QStringLiteral("Failed to mark as read"));
        EXPECT_TRUE(card("m01")->row().unread);
        EXPECT_EQ(card("m01")->button()->text(), QStringLiteral("Got it"));
        EXPECT_EQ(shownIds().size(), 2);
    }
}

// The first answer is a successful call whose result is false. It has to count as a failure just
// like the refusal and the HTTP error.
INSTANTIATE_TEST_SUITE_P(
    Answers, MarkReadFails,
    testing::Values(MarkFailure{"false", FakeCloud::zivOk(false)},
                    MarkFailure{"refusal", FakeCloud::zivRefusal(500, QStringLiteral("no such message"))},
                    MarkFailure{"error", FakeCloud::errorReply(500, 2, QStringLiteral("down"))}));

TEST_F(InboxFixture, OnTheAllTabAMarkedRowTurnsRead)
{
    seed(inboxEntries(3));
    open();
    page->tabButton(NotificationTab::all)->click();
    settle();
    clickGotIt(QStringLiteral("m02"));
    // Here the row stays in its place and turns read, whereas on the unread tab it would leave the
    // list.
    ASSERT_TRUE(support::waitUntil([this] { return card("m02") && !card("m02")->row().unread; }));
    EXPECT_EQ(card("m02")->button()->text(), QStringLiteral("Read"));
    EXPECT_FALSE(card("m02")->button()->isEnabled());
    EXPECT_EQ(shownIds(), (QStringList{"m01", "m02", "m03"}));
    EXPECT_EQ(cloud.zivCalls(kMarkRead).at(0)["inboxId"], "m02");
}

TEST_F(InboxFixture, MarkingEveryLoadedUnreadRowKeepsThePageKeyGoing)
{
    // One more than a page, so a second page is due when the first has been emptied by marking.
    seed(inboxEntries(11));
    open();
    ASSERT_EQ(shownIds().size(), 10);
    ASSERT_TRUE(page->paging().hasNextPage());
    // Marks one row at a time and waits for it to go, so the list shrinks step by step with no
    // scrolling by the test.
    for (int i = 1; i <= 10; ++i) {
        const QString id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
        clickGotIt(id);
        ASSERT_TRUE(support::waitUntil([&] { return card(id) == nullptr; })) << id.toStdString();
        settle();
    }
    // An emptied list must not be taken for a new one: the next page keeps key 1, and two requests
    // in all bring the last message.
    EXPECT_EQ(page->paging().keys(), (QList<int>{0, 1})) << "not page 0 again";
    EXPECT_EQ(askedOffsets().size(), 2);
    EXPECT_EQ(shownIds(), QStringList{"m11"}) << "the eleventh, though ten left the platform's unread list before it";
}

TEST_F(InboxFixture, MarkingReadDropsTheNextPageOnItsWayAndAsksAgain)
{
    seed(inboxEntries(15));
    open();
    // This held answer says that there are no more rows. If the page accepted it after the mark,
    // paging would end with nine rows shown.
    cloud.failNext("POST", zivPath(kInbox), FakeCloud::zivOk(Json::parse(R"({"items": [], "hasMore": false})")).held());
    // scrollToEnd() is not used here, because it waits until loading ends and the answer is held.
    page->list()->list()->scrollToBottom();
    ASSERT_TRUE(waitForHeld(1));
    clickGotIt(QStringLiteral("m01"));
    ASSERT_TRUE(support::waitUntil([&] { return card(QStringLiteral("m01")) == nullptr; }));
    cloud.http().releaseHeld();  // the stale answer: no rows, no more
    scrollToEnd();
    // The request at 10 was sent before m01 was marked, and with 14 messages left it would start
    // at m12 and miss m11. The page asks again from the nine rows it still shows, and 9 + 5 gives
    // the 14 below.
    EXPECT_EQ(askedOffsets(), (QList<qint64>{0, 10, 9}));
    EXPECT_EQ(shownIds().size(), 14);
}

// ---- marking all read -----------------------------------------------------------------------

TEST_F(InboxFixture, ClearUnreadAsksFirst)
{
    seed(inboxEntries(3));
    open();
    page->clearUnreadButton()->click();
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Clear unread messages?"));
    EXPECT_EQ(dialogs.confirms[0].message,
              QStringLiteral("This will mark all current unread messages as read. Continue?"));
    // confirmAnswer is not set to true in this test, so the question must have no effect on the
    // cloud or the list.
    EXPECT_TRUE(cloud.zivCalls(kMarkAll).isEmpty());
    EXPECT_EQ(shownIds().size(), 3);
}

TEST_F(InboxFixture, ClearUnreadOnTheUnreadTabEmptiesTheListWithoutARequest)
{
    seed(inboxEntries(12));
    open();
    dialogs.confirmAnswer = true;
    // Held so that the spinner and the disabled button can be seen while the request runs.
    cloud.failNext("POST", zivPath(kMarkAll), FakeCloud::zivOk(12).held());
    page->clearUnreadButton()->click();
    ASSERT_TRUE(waitForHeld(1));
    EXPECT_TRUE(page->showsClearSpinner());
    EXPECT_FALSE(page->clearUnreadButton()->isEnabled());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] { return !page->showsClearSpinner(); }));
    settle();
    EXPECT_EQ(page->list()->shown(), Shown::empty);
    EXPECT_EQ(shownListText(), QStringLiteral("No unread messages"));
    // Twelve messages are more than one page, so a second page was still due. Clearing has to end
    // the paging as well, or the emptied list would ask for it.
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Unread messages cleared"));
    EXPECT_TRUE(page->clearUnreadButton()->isEnabled());
}

TEST_F(InboxFixture, ClearUnreadOnTheAllTabTurnsEveryRowRead)
{
    // m02 and m04 start out read, so the clear has to turn m01 and m03 while all four rows stay.
    seed(inboxEntries(4, 2));
    open();
    page->tabButton(NotificationTab::all)->click();
    settle();
    dialogs.confirmAnswer = true;
    page->clearUnreadButton()->click();
    // The toast marks the end of the request, so the rows can be checked once it shows.
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Unread messages cleared"));
    EXPECT_EQ(shownIds().size(), 4);
    for (const auto* shown : page->cards())
        EXPECT_FALSE(shown->row().unread) << shown->row().id.toStdString();
    EXPECT_EQ(cloud.zivCalls(kMarkAll).size(), 1);
}

TEST_F(InboxFixture, AFailedClearLeavesTheListAsItWas)
{
    seed(inboxEntries(3));
    open();
    dialogs.confirmAnswer = true;
    cloud.failNext("POST", zivPath(kMarkAll), FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    page->clearUnreadButton()->click();
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Failed to clear unread messages"));
    EXPECT_EQ(shownIds().size(), 3);
    // Checked straight after the toast, so the page must have put the button and the spinner back
    // by then.
    EXPECT_TRUE(page->clearUnreadButton()->isEnabled());
    EXPECT_FALSE(page->showsClearSpinner());
}

// ---- the login, pull-to-refresh and closing --------------------------------------------------

TEST_F(InboxFixture, LogoutShowsThePromptAndLoginReloadsTheCurrentTab)
{
    seed(inboxEntries(3));
    open();
    page->tabButton(NotificationTab::all)->click();
    settle();
    // The mark stays unanswered, so m01 is still being marked when the login goes.
    cloud.failNext("POST", zivPath(kMarkRead), FakeCloud::zivOk(true).held());
    clickGotIt(QStringLiteral("m01"));
    ASSERT_TRUE(waitForHeld(1));

    services.login.setValue(false);
    // No events are processed after the flag changes, so the page has to react to it directly:
    // prompt shown, rows gone and button off.
    EXPECT_TRUE(page->showsLoginPrompt());
    EXPECT_EQ(page->loginPromptText(), QStringLiteral("Log in to view messages"));
    EXPECT_EQ(page->paging().itemCount(), 0);
    EXPECT_FALSE(page->clearUnreadButton()->isEnabled());
    settle();
    // The two calls are the first load and the change of tab, so the logout has added none.
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 2) << "logged out, nothing is asked";

    services.login.setValue(true);
    settle();
    EXPECT_FALSE(page->showsLoginPrompt());
    EXPECT_EQ(page->currentTab(), NotificationTab::all);
    // The third request belongs to the new login. It asks for all messages, since the chosen tab
    // outlives the logout.
    EXPECT_EQ(askedUnreadOnly(), (QList<bool>{true, false, false}));
    EXPECT_EQ(askedOffsets().last(), 0);
    ASSERT_EQ(shownIds().size(), 3);
    // The old request has still not been answered, so the button would stay disabled if the page
    // had kept the id.
    EXPECT_TRUE(card("m01")->button()->isEnabled()) << "the ids being marked were forgotten";
}

TEST_F(InboxFixture, PullToRefreshHasNoCapAndEndsAtOnceLoggedOut)
{
    seed(inboxEntries(3));
    open();
    cloud.failNext("POST", zivPath(kInbox), FakeCloud::zivOk(Json::parse(R"({"items": [], "hasMore": false})")).held());
    page->pullToRefresh()->trigger();
    ASSERT_TRUE(waitForHeld(1));
    // Past the 10 s other lists wait at most, short of the request's own time-out.
    services.clock.advance(12'000);
    support::processEvents();
    // The clock has moved 12 s, past the limit used elsewhere, and the indicator must still wait
    // for its answer.
    EXPECT_TRUE(page->pullToRefresh()->isRefreshing());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] { return !page->pullToRefresh()->isRefreshing(); }));
    EXPECT_EQ(askedOffsets(), (QList<qint64>{0, 0}));

    services.login.setValue(false);
    // Logged out, a refresh has nothing to ask for, so the indicator has to end without a request
    // and the count stays at 2.
    page->pullToRefresh()->trigger();
    support::processEvents();
    EXPECT_FALSE(page->pullToRefresh()->isRefreshing());
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 2);
}

TEST_F(InboxFixture, TheTryItSeedHoldsTwentyFiveMessages)
{
    ASSERT_EQ(cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_inbox_seed.json")), QString());
    open();
    page->tabButton(NotificationTab::all)->click();
    settle();
    // After the first ten, two scrolls bring the rows up to 20 and 25. The third must find no
    // further page.
    for (int i = 0; i < 3; ++i)
        scrollToEnd();
    EXPECT_EQ(shownIds().size(), 25);
    EXPECT_FALSE(page->paging().hasNextPage());
}

TEST_F(InboxFixture, AnAnswerAfterTheScreenClosedIsDropped)
{
    seed(inboxEntries(3));
    // hasMore is true on purpose: a page that still acted on this answer could ask for more rows,
    // and the count below would show it.
    cloud.failNext("POST", zivPath(kInbox), FakeCloud::zivOk(Json::parse(R"({"items": [], "hasMore": true})")).held());
    page = new NotificationPage(*services, &window);
    window.layout()->addWidget(page);
    window.show();
    ASSERT_TRUE(waitForHeld(1));
    // Deletes the page in the middle of its request. The guarded pointer turns null, so the
    // fixture's destructor finds nothing left to delete.
    delete page.data();
    cloud.http().releaseHeld();
    // A dropped answer gives no sign to wait for, so the event loop simply runs for a short while
    // before the count is checked.
    support::spinFor(50);
    EXPECT_EQ(cloud.zivCalls(kInbox).size(), 1);
}

}  // namespace
}  // namespace inboxtest
