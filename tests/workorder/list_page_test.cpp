// The work-order list over a FakeCloud: pages of 20 by the platform's total, the
// unclosed filter on opening, the menus and the debounced search, delete for the
// administrator roles only, and the reloads after the screens it opens.

#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/pages/workorder/workorder_card.h"
#include "ui/pages/workorder/workorder_list_page.h"
#include "ui/shell/screen_factory.h"
#include "support/fake_cloud_parts.h"
#include "workorder_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace workorder_test {
namespace {

using client::Json;
using client::WorkorderCard;
using client::WorkorderListPage;

const QString kFind = QStringLiteral("QevWorkorder__findPageWithUsers");
const QString kDelete = QStringLiteral("QevWorkorder__deleteWorkorder");

const QStringList kUnclosedStatuses{QStringLiteral("OPEN"), QStringLiteral("PROCESSING"),
                                    QStringLiteral("WAIT_ACCEPTANCE")};

// `count` work orders, newest first, cycling through the unclosed statuses; then
// `closed` closed ones.
Json orders(int count, int closed = 0)
{
    Json all = Json::array();
    for (int i = 1; i <= count + closed; ++i) {
        Json order = Json::object();
        // The number is padded to three digits, so order 1 gets the id wo-001, the one the delete
        // test expects in the request.
        order["id"] = client::str(QStringLiteral("wo-%1").arg(i, 3, 10, QLatin1Char('0')));
        order["title"] = client::str(QStringLiteral("Order %1").arg(i));
        // The index is i % 3 with i starting at 1, so order 1 is PROCESSING, order 2
        // WAIT_ACCEPTANCE and order 3 OPEN. Numbers above `count` are the closed ones and come
        // last.
        order["status"] = client::str(i > count ? QStringLiteral("CLOSED") : kUnclosedStatuses[i % 3]);
        order["workorderType"] = "GENERAL";
        // Each order is one minute older than the one before, so sorting by createTime descending
        // keeps the array's order and tests can address cards by position. The LL suffix keeps the
        // millisecond value in 64 bits.
        order["createTime"] = 1767005100000LL - i * 60000LL;
        order["createdBy"] = "u0000001";
        all.push_back(order);
    }
    return all;
}

// The tests share one sequence: set the roles if they matter, serve the records, open the page,
// then act on it and count the find requests. Serving comes before opening because the page's
// first request is what open waits for.
class ListPage : public WorkorderFixture {
protected:
    ListPage()
    {
        // Constructed with the window as parent, the layout installs itself there and belongs to
        // the window, which is why the next line and open can reach it through window.layout().
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        shell::installScreens(&window, &screens);
    }

    void serve(const Json& records) { support::fake_cloud::serveWorkorders(cloud, records, Json::array()); }

    // The page, once its first page shows `cards` cards.
    void open(int cards)
    {
        // The window owns the page as its parent; `page` only watches it.
        page = new WorkorderListPage(*services, &window);
        window.layout()->addWidget(page);
        // A failed ASSERT leaves only this function, not the calling test. Waiting on the count
        // also means that an expected count of 0 could be met before any answer has arrived.
        ASSERT_TRUE(support::waitUntil([&] { return page->cards().size() == cards; })) << page->cards().size();
    }

    [[nodiscard]] QList<Json> finds() const { return cloud.zivCalls(kFind); }

    [[nodiscard]] QStringList titles() const
    {
        QStringList shown;
        for (WorkorderCard* card : page->cards())
            shown << card->titleText();
        return shown;
    }

    // Triggers the first action whose text equals the label, without popping the menu up. An
    // unknown label is recorded as a failure, but the test goes on.
    void choose(QToolButton* menuButton, const QString& label)
    {
        for (QAction* action : menuButton->menu()->actions()) {
            if (action->text() == label) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no option " << label.toStdString();
    }

    // The platform's roles of the user; with `known`, the app has loaded them too.
    void signInAs(const QStringList& roles, bool known = true)
    {
        // The new list replaces the earlier roles as a whole, so a test may sign in again with
        // fewer. With `known` false the client keeps what it loaded before, and the two sides
        // disagree.
        Json list = Json::array();
        for (const QString& role : roles)
            list.push_back(client::str(role));
        cloud.user["roles"] = list;
        if (known)
            (void)support::await(services->tbClient().syncCurrentUser(true));
    }

    support::RecordingScreens screens;
    // Becomes null when the page is deleted, so a test can delete it and call open again.
    QPointer<WorkorderListPage> page;
};

// `pages` is the number of find requests expected once the list has been scrolled to its end.
struct TotalRow {
    const char* name;
    int total;
    int pages;
};

// ListPage is a plain fixture without a parameter, so the parameter interface is mixed in beside
// it.
class ListTotals : public ListPage, public testing::WithParamInterface<TotalRow> {};

TEST_P(ListTotals, DecideWhetherAnotherPageIsAsked)
{
    serve(orders(GetParam().total));
    open(20);
    page->list()->list()->scrollToBottom();
    // With 21 orders the second page brings the last card, which can be waited for. With 20
    // nothing should happen, so the events are run to let a surplus request show up in the count
    // below.
    if (GetParam().pages == 2)
        ASSERT_TRUE(support::waitUntil([&] { return page->cards().size() == GetParam().total; }));
    else
        support::processEvents();
    // This has to be an ASSERT, as the loop indexes finds() up to this count.
    ASSERT_EQ(finds().size(), GetParam().pages);
    // Request 0 has offset 0 and request 1 has offset 20; sorting and filter must be the same in
    // both.
    for (int key = 0; key < GetParam().pages; ++key) {
        const Json query = finds()[key]["query"];
        EXPECT_EQ(query["offset"], key * 20);
        EXPECT_EQ(query["limit"], 20);
        EXPECT_EQ(client::json::dump(query["orderBy"]), QByteArray(R"([{"name":"createTime","desc":true}])"));
        EXPECT_EQ(query["filter"]["$type"], "or");
    }
    EXPECT_FALSE(page->paging().hasNextPage());
}

// 20 fills one page exactly and 21 is the smallest total that needs a second. The names become
// part of the test names, where letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Table, ListTotals, testing::Values(TotalRow{"twenty", 20, 1}, TotalRow{"twenty_one", 21, 2}),
                         [](const testing::TestParamInfo<TotalRow>& info) { return std::string(info.param.name); });

TEST_F(ListPage, OpensOnTheUnclosedAndAllShowsTheClosedToo)
{
    // Three unclosed and two closed orders: opening shows 3 cards, and 5 appear once the status
    // filter is gone.
    serve(orders(3, 2));
    open(3);
    EXPECT_TRUE(page->statusMenuButton()->text().startsWith(QStringLiteral("Unclosed")));
    EXPECT_TRUE(page->typeMenuButton()->text().startsWith(QStringLiteral("Type")));
    choose(page->statusMenuButton(), QStringLiteral("All"));
    ASSERT_TRUE(support::waitUntil([&] { return page->cards().size() == 5; }));
    EXPECT_TRUE(page->statusMenuButton()->text().startsWith(QStringLiteral("Status")));
    EXPECT_FALSE(finds().last()["query"].contains("filter"));

    // All is already the current status, so only the type choice may send a request. Opening, All
    // and the type make three finds. Every served order is GENERAL, hence the empty list.
    choose(page->statusMenuButton(), QStringLiteral("All"));
    choose(page->typeMenuButton(), QStringLiteral("Device maintenance"));
    ASSERT_TRUE(support::waitUntil([&] { return page->list()->shown() == client::PagedListView::Shown::empty; }));
    EXPECT_EQ(finds().size(), 3) << "choosing the current value again asks nothing";
    EXPECT_EQ(client::json::dump(finds().last()["query"]["filter"]),
              QByteArray(R"({"$type":"eq","name":"workorderType","value":"DEVICE_MAINTENANCE"})"));
}

TEST_F(ListPage, SearchAppliesTheTrimmedTextAfterThePause)
{
    serve(orders(3));
    open(3);
    page->searchField()->setText(QStringLiteral("  Order 2 "));
    // The pause is 320 ms on the fixture's hand-driven clock: nothing is sent at 319, and one more
    // millisecond releases the search.
    services.clock.advance(319);
    support::processEvents();
    EXPECT_EQ(finds().size(), 1);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return titles() == QStringList{QStringLiteral("Order 2")}; })) << titles().join(',').toStdString();
    EXPECT_EQ(page->filters().keyword, QStringLiteral("Order 2"));
    EXPECT_EQ(finds().size(), 2);

    // Only spaces changed, or changed back within the pause: nothing restarts.
    page->searchField()->setText(QStringLiteral("Order 2  "));
    services.clock.advance(320);
    // The text leaves the applied keyword and returns to it after 100 ms. When the pause then runs
    // out, the trimmed text equals the current keyword, so the count stays at 2.
    page->searchField()->setText(QStringLiteral("Order"));
    services.clock.advance(100);
    page->searchField()->setText(QStringLiteral("Order 2"));
    services.clock.advance(320);
    support::processEvents();
    EXPECT_EQ(finds().size(), 2);
}

TEST_F(ListPage, DeleteButtonsOnlyForTheAdministratorRoles)
{
    // No role and a region administrator get no button. The last case shows that a role still
    // counts with spaces around it and in mixed case.
    for (const auto& [roles, shown] : std::vector<std::pair<QStringList, bool>>{
             {{}, false}, {{QStringLiteral("qev-region-admin")}, false}, {{QStringLiteral(" ZIV-Admin ")}, true}}) {
        signInAs(roles);
        serve(orders(2));
        open(2);
        ASSERT_TRUE(support::waitUntil([&] { return page->canDeleteWorkorder() == shown; })) << roles.join(',').toStdString();
        // The wait above can succeed at once when false is expected, so pending events run before
        // the cards are checked.
        support::processEvents();
        for (WorkorderCard* card : page->cards())
            EXPECT_EQ(card->deleteButton() != nullptr, shown) << roles.join(',').toStdString();
        // The next round opens its own page in the same window, so this one must go first.
        delete page;
    }
}

TEST_F(ListPage, DeleteAfterTheConfirmationReloads)
{
    signInAs({QStringLiteral("qev-platform-admin")});
    serve(orders(3));
    open(3);
    // open waits for the cards only; the delete button is waited for separately.
    ASSERT_TRUE(support::waitUntil([&] { return page->cards().first()->deleteButton() != nullptr; }));

    // First the dialog is declined: it must have been shown with the order's title, and no delete
    // request may follow.
    dialogs.confirmAnswer = false;
    page->cards().first()->deleteButton()->click();
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete this work order?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("This action cannot be undone. Delete \"Order 1\"?"));
    EXPECT_TRUE(dialogs.confirms[0].danger);
    EXPECT_TRUE(cloud.zivCalls(kDelete).isEmpty());

    dialogs.confirmAnswer = true;
    page->cards().first()->deleteButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("Deleted successfully"); }));
    ASSERT_EQ(cloud.zivCalls(kDelete).size(), 1);
    EXPECT_EQ(cloud.zivCalls(kDelete)[0]["id"], "wo-001");
    // Order 1 is gone from the cards, which shows the list was brought up to date after the
    // delete.
    ASSERT_TRUE(support::waitUntil([&] { return titles() == QStringList{"Order 2", "Order 3"}; }));
}

TEST_F(ListPage, ARefusedDeleteShowsFailedAndChangesNothing)
{
    signInAs({QStringLiteral("ziv-admin")});
    serve(orders(3));
    open(3);
    ASSERT_TRUE(support::waitUntil([&] { return page->cards().first()->deleteButton() != nullptr; }));
    // The platform took the role away meanwhile: it refuses.
    signInAs({}, false);
    dialogs.confirmAnswer = true;
    page->cards().first()->deleteButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("failed"); }));
    EXPECT_EQ(client::shownToast(&window)->kind(), client::ToastKind::failure);
    // Gives an unwanted reload the chance to run; the single find counted below is the one from
    // opening.
    support::processEvents();
    EXPECT_EQ(titles(), (QStringList{"Order 1", "Order 2", "Order 3"}));
    EXPECT_EQ(finds().size(), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("删除工单失败: ")));
}

TEST_F(ListPage, ReloadsAfterEveryDetailAndAfterASavingEditor)
{
    serve(orders(2));
    open(2);
    QTest::mouseClick(page->cards()[1], Qt::LeftButton, {}, QPoint(20, 20));
    // No answer was set for the detail screen, yet the list asks again when it returns.
    ASSERT_TRUE(support::waitUntil([&] { return finds().size() == 2; }));
    ASSERT_EQ(screens.opened.size(), 1);
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("workorder_detail"));
    EXPECT_TRUE(screens.opened[0].hasContext);

    page->createButton()->click();
    support::processEvents();
    ASSERT_EQ(screens.opened.size(), 2);
    EXPECT_EQ(screens.opened[1].name, QStringLiteral("workorder_editor"));
    EXPECT_EQ(finds().size(), 2) << "an editor that closed without a save reloads nothing";

    // An answer of true stands for an editor that saved, and only then does the third find follow.
    screens.answers[QStringLiteral("workorder_editor")] = true;
    page->createButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return finds().size() == 3; }));
}

TEST_F(ListPage, PullToRefreshEndsAfterTenSecondsWithoutAnAnswer)
{
    serve(orders(2));
    open(2);
    // Set after opening, so the first page loads normally and just the refresh stays unanswered.
    cloud.serveZiv(kFind, support::FakeResponse::hang());
    page->pullToRefresh()->trigger();
    ASSERT_TRUE(page->pullToRefresh()->isRefreshing());
    // The request must be on its way before the clock moves. One millisecond short of the cap the
    // indicator still turns; the last one ends it.
    ASSERT_TRUE(support::waitUntil([&] { return finds().size() == 2; }));
    services.clock.advance(WorkorderListPage::kRefreshCapMs - 1);
    support::processEvents();
    EXPECT_TRUE(page->pullToRefresh()->isRefreshing());
    services.clock.advance(1);
    EXPECT_TRUE(support::waitUntil([&] { return !page->pullToRefresh()->isRefreshing(); }));
}

}  // namespace
}  // namespace workorder_test
