// The paged list as the user sees it: one state at a time, the next page asked for
// near the end, the retry buttons, rows drawn from the model.

#include "support/fake_clock.h"
#include "support/manual_pages.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"

#include <QCoreApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using client::PagedListView;
using Shown = PagedListView::Shown;

// The number in each text names the row's place in the whole list, so a test can tell which page a
// row came from: rows(2, 1) gives the single text "<b>row 2</b>", the row after a first page of
// two.
QList<QString> rows(int from, int count)
{
    QList<QString> page;
    for (int i = from; i < from + count; ++i)
        page.append(QStringLiteral("<b>row %1</b>").arg(i));
    return page;
}

class PagedListViewTest : public testing::Test {
protected:
    // The view and the model are made with the window as parent and are never deleted here. The
    // pages are bound to the controller before the view exists, so the first request can already
    // be answered by hand.
    PagedListViewTest()
    {
        pages.bind(paging);
        auto* model = new client::PagedItemsModel<QString>(
            paging,
            [](const QString& row, int role) { return role == Qt::DisplayRole ? QVariant(row) : QVariant(); },
            &window);
        view = new PagedListView(paging, model,
                                 {QStringLiteral("Failed to load alarms."), QStringLiteral("No related alarms"), {}},
                                 &clock, &window);
        // The tests lean on this height: two rows leave the view partly empty, while thirty or
        // forty overflow it.
        view->resize(300, 200);
        window.resize(300, 200);
    }

    void showAndSettle()
    {
        window.show();
        settle();
    }
    // Runs the events already queued, so that work put off to the event loop is done before the
    // next check. It does not wait for anything still to come, so each answer, click or reset
    // needs its own call.
    static void settle() { QCoreApplication::processEvents(); }
    // Needs at least one row in the model, since Qt returns -1 for a row that does not exist. The
    // scroll sums multiply it, so they also need rows of equal height.
    [[nodiscard]] int rowHeight() const { return view->list()->sizeHintForRow(0); }

    support::FakeClock clock;
    support::ManualPages<QString> pages;
    // Takes its loader from pages, so pages must be declared first. The window comes after both
    // and is destroyed before them, taking the view along while the clock and the controller still
    // exist.
    client::PagingController<QString> paging{pages.loader()};
    QWidget window;
    PagedListView* view;
};

// Building the view and running the event loop must request nothing. The request comes with the
// show, and as no one answers it the view stays in the loading state.
TEST_F(PagedListViewTest, AsksForTheFirstPageOnlyOnceShown)
{
    settle();
    EXPECT_TRUE(pages.asked().isEmpty());
    showAndSettle();
    EXPECT_EQ(pages.asked(), QList<int>{0});
    EXPECT_EQ(view->shown(), Shown::firstPageLoading);
}

TEST_F(PagedListViewTest, FirstPageStates)
{
    // Each case is one way to answer page 0 and the state that must follow.
    struct Row {
        const char* name;
        std::function<void(support::ManualPages<QString>&)> answer;
        Shown shown;
    };
    const Row table[] = {
        {"failed", [](auto& p) { p.fail(); }, Shown::firstPageError},
        {"nothing", [](auto& p) { p.answer({}, false); }, Shown::empty},
        {"rows", [](auto& p) { p.answer(rows(0, 2), false); }, Shown::rows},
    };
    showAndSettle();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The first case answers the request that showing the window made. The later ones reset
        // the controller and settle, which makes the view ask for page 0 again.
        if (&row != &table[0]) {
            paging.reset();
            settle();
        }
        ASSERT_EQ(pages.openCount(), 1);
        row.answer(pages);
        settle();
        EXPECT_EQ(view->shown(), row.shown);
    }
}

TEST_F(PagedListViewTest, RetryOnTheFirstPageErrorAsksAgain)
{
    showAndSettle();
    pages.fail();
    settle();
    ASSERT_EQ(view->shown(), Shown::firstPageError);
    ASSERT_TRUE(view->firstPageRetry()->isVisible());
    QTest::mouseClick(view->firstPageRetry(), Qt::LeftButton);
    settle();
    // The same key appears twice: the retry repeats the failed page and does not move on to page
    // 1.
    EXPECT_EQ(pages.asked(), (QList<int>{0, 0}));
    pages.answer(rows(0, 1), false);
    settle();
    EXPECT_EQ(view->shown(), Shown::rows);
}

TEST_F(PagedListViewTest, AsksForTheNextPageWithinThreeRowsOfTheEnd)
{
    showAndSettle();
    pages.answer(rows(0, 40));
    settle();
    ASSERT_EQ(pages.asked(), QList<int>{0}) << "the end is far below";
    // Forty rows are numbered 0 to 39. A scroll value of 36 row heights less the viewport height
    // puts the bottom edge at the end of row 35; with rows of 20 pixels and a viewport of 200 that
    // is 520. One more row height shows row 36, which is 39 - 3.
    QScrollBar* bar = view->list()->verticalScrollBar();
    // The bottom edge on row 35, four rows above the last: not yet.
    bar->setValue(36 * rowHeight() - view->list()->viewport()->height());
    // Checks the pixel sum itself: if spacing or the scroll mode put another row at the edge, the
    // test stops here and not at a misleading request count.
    ASSERT_EQ(view->list()->indexAt(QPoint(1, view->list()->viewport()->height() - 1)).row(), 35);
    settle();
    EXPECT_EQ(pages.asked(), QList<int>{0});
    bar->setValue(bar->value() + rowHeight());
    settle();
    EXPECT_EQ(pages.asked(), (QList<int>{0, 1})) << "row 36 is within three rows of the end";
    EXPECT_TRUE(view->showsNextPageSpinner());
}

TEST_F(PagedListViewTest, NextPageErrorKeepsTheRowsAndItsButtonAsksAgain)
{
    showAndSettle();
    pages.answer(rows(0, 2));
    settle();
    ASSERT_EQ(pages.asked(), (QList<int>{0, 1})) << "two rows fill no view: the next page is asked at once";
    pages.fail();
    settle();
    EXPECT_EQ(view->shown(), Shown::rows);
    EXPECT_EQ(view->list()->model()->rowCount(), 2);
    ASSERT_TRUE(view->nextPageRetry()->isVisible());
    // The two rows still do not fill the view, which is what caused the request for page 1. The
    // error has to hold that back, or a failing server would be asked without end.
    EXPECT_EQ(pages.asked(), (QList<int>{0, 1})) << "no request of its own after a failure";
    QTest::mouseClick(view->nextPageRetry(), Qt::LeftButton);
    settle();
    EXPECT_EQ(pages.asked(), (QList<int>{0, 1, 1}));
    // The last page brings one row and says that nothing follows, so there are three rows and
    // neither the button nor the spinner has a reason to stay.
    pages.answer(rows(2, 1), false);
    settle();
    EXPECT_EQ(view->list()->model()->rowCount(), 3);
    EXPECT_FALSE(view->nextPageRetry()->isVisible());
    EXPECT_FALSE(view->showsNextPageSpinner());
}

TEST_F(PagedListViewTest, AReloadDropsTheRowsAndTheLateAnswer)
{
    showAndSettle();
    // Two rows do not fill the view, so page 1 is requested at once. That request is still open
    // when the reset comes.
    pages.answer(rows(0, 2));
    settle();
    paging.reset();
    settle();
    pages.answer(rows(100, 5));  // the late page 1
    settle();
    EXPECT_EQ(view->list()->model()->rowCount(), 0);
    EXPECT_EQ(view->shown(), Shown::firstPageLoading);
    // The first answer went to the old request for page 1, so this one reaches the new request for
    // page 0. Had the late rows been kept, row 100 would stand first.
    pages.answer(rows(0, 1), false);
    settle();
    EXPECT_EQ(view->list()->model()->index(0, 0).data().toString(), QStringLiteral("<b>row 0</b>"));
}

TEST_F(PagedListViewTest, RefreshIndicatorClosesAtItsCapWhileTheListGoesOn)
{
    client::PullToRefresh* pull = view->enablePullToRefresh([this] { paging.reset(); }, clock, 10'000);
    showAndSettle();
    // Thirty rows overflow the view, so no request for page 1 is left open and the single open
    // request counted below is the reloaded page 0.
    pages.answer(rows(0, 30));
    settle();
    pull->trigger();
    settle();
    ASSERT_EQ(pages.openCount(), 1) << "page 0 asked again, and never answered";
    EXPECT_TRUE(pull->isRefreshing());
    // Tests both sides of the limit: at 9,999 ms the indicator is still open, at 10,000 it is
    // closed.
    clock.advance(9'999);
    EXPECT_TRUE(pull->isRefreshing());
    clock.advance(1);
    EXPECT_FALSE(pull->isRefreshing());
    // The cap ends only the indicator. The request stays open, and its answer still fills the
    // list.
    EXPECT_TRUE(paging.isLoading());
    pages.answer(rows(0, 30));
    settle();
    EXPECT_EQ(view->shown(), Shown::rows);
}

TEST_F(PagedListViewTest, RefreshWithoutCapEndsWithTheReload)
{
    client::PullToRefresh* pull = view->enablePullToRefresh([this] { paging.reset(); }, clock, std::nullopt);
    showAndSettle();
    pages.answer(rows(0, 30));
    settle();
    pull->trigger();
    settle();
    // Without a cap no amount of time closes the indicator; only the answer to the reload does.
    clock.advance(60'000);
    EXPECT_TRUE(pull->isRefreshing());
    pages.answer(rows(0, 30), false);
    settle();
    EXPECT_FALSE(pull->isRefreshing());
}

}  // namespace
