/*
 * Runs the paging controller through sequences of requests, answers, failures, cancels, resets and
 * replacements, and checks the state each one ends in. A sequence is a vector of steps, and each
 * step acts either on the controller or on the hand-answered pages behind it. The parameterized
 * test plays the steps in order on a fresh pair and compares keys, row count, flags and the keys
 * asked for. Single tests after it cover change signals, an answer that arrives after the
 * controller is destroyed, and reading rows across pages.
 */
#include "support/manual_pages.h"
#include "view_models/office/paging_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using client::PagingController;
using support::ManualPages;
using List = PagingController<int>;

// One event of a sequence: what the user, the screen or the server did.
struct Step {
    const char* what;
    std::function<void(List&, ManualPages<int>&)> run;
};

Step request() { return {"request", [](List& l, ManualPages<int>&) { l.requestNextPage(); }}; }
Step answer(int rows, bool more = true)
{
    // Captured by value, because the step runs long after this function has returned. The rows are
    // 0, 1, 2 and so on; the cases check only how many there are.
    return {"answer", [rows, more](List&, ManualPages<int>& p) {
                QList<int> items;
                for (int i = 0; i < rows; ++i)
                    items.append(i);
                p.answer(items, more);
            }};
}
Step fail() { return {"fail", [](List&, ManualPages<int>& p) { p.fail(); }}; }
Step cancel() { return {"cancel", [](List& l, ManualPages<int>&) { l.cancel(); }}; }
Step reset() { return {"reset", [](List& l, ManualPages<int>&) { l.reset(); }}; }
Step retry() { return {"retry", [](List& l, ManualPages<int>&) { l.retry(); }}; }
Step replace(QList<QList<int>> pages, QList<int> keys)
{
    return {"replace", [pages, keys](List& l, ManualPages<int>&) { l.replacePages(pages, keys); }};
}
Step noMore() { return {"noMore", [](List& l, ManualPages<int>&) { l.setHasNextPage(false); }}; }

// The cases fill this by position, so the order of the fields matters: {{0}, 3, false, false,
// true, {0}} means page 0 held, three rows, not loading, no error, more to come, key 0 asked once.
struct Expected {
    QList<int> keys;
    int rows = 0;
    bool loading = false;
    bool error = false;
    bool hasNext = true;
    // Each key requested, in order, including those whose answer failed or was dropped; this is
    // why it can be longer than keys.
    QList<int> asked;
};

struct PagingCase {
    const char* name;
    std::vector<Step> steps;
    Expected expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

// Qt 6.4 compares empty lists with memcmp on null data, which the sanitizer refuses.
std::vector<int> vec(const QList<int>& list) { return {list.begin(), list.end()}; }

class PagingContract : public ::testing::TestWithParam<PagingCase> {};

// The steps run back to back without an event loop, so each request and answer must take effect
// within its call. Only the final state is compared.
TEST_P(PagingContract, EndsInTheState)
{
    ManualPages<int> pages;
    List list(pages.loader());
    pages.bind(list);
    for (const Step& step : GetParam().steps)
        step.run(list, pages);

    const Expected& e = GetParam().expected;
    EXPECT_EQ(vec(list.keys()), vec(e.keys));
    EXPECT_EQ(list.itemCount(), e.rows);
    EXPECT_EQ(list.isLoading(), e.loading);
    EXPECT_EQ(list.hasError(), e.error);
    EXPECT_EQ(list.hasNextPage(), e.hasNext);
    EXPECT_EQ(vec(pages.asked()), vec(e.asked));
}

// Answers go to the oldest open request, which the late-answer cases depend on. In
// cancelledKeyIsAskedAgain key 0 is asked twice; the nine rows go to the cancelled request and are
// dropped, the one row goes to the second, so one row remains. In
// replacementDropsTheRunningRequest the four rows belong to the old page 1 and are dropped; the
// replacement holds keys 0 and 1, so the next request is for key 2 and is still loading.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PagingContract,
    ::testing::Values(
        PagingCase{"firstPageIsKeyZero", {request(), answer(3)}, {{0}, 3, false, false, true, {0}}},
        PagingCase{"nextKeyIsLastPlusOne", {request(), answer(2), request(), answer(2)}, {{0, 1}, 4, false, false, true, {0, 1}}},
        PagingCase{"loaderEndsTheList", {request(), answer(2, false), request()}, {{0}, 2, false, false, false, {0}}},
        PagingCase{"oneRequestAtATime", {request(), request()}, {{}, 0, true, false, true, {0}}},
        PagingCase{"lateAnswerAfterCancelIsDropped", {request(), cancel(), answer(5)}, {{}, 0, false, false, true, {0}}},
        PagingCase{"cancelledKeyIsAskedAgain", {request(), cancel(), request(), answer(9), answer(1)}, {{0}, 1, false, false, true, {0, 0}}},
        PagingCase{"failureStopsFurtherRequests", {request(), fail(), request()}, {{}, 0, false, true, true, {0}}},
        PagingCase{"retryAsksTheSameKey", {request(), fail(), retry(), answer(1)}, {{0}, 1, false, false, true, {0, 0}}},
        PagingCase{"nextPageFailureKeepsRows", {request(), answer(2), request(), fail()}, {{0}, 2, false, true, true, {0, 1}}},
        PagingCase{"retryOfNextPage", {request(), answer(2), request(), fail(), retry(), answer(3, false)}, {{0, 1}, 5, false, false, false, {0, 1, 1}}},
        PagingCase{"resetWhileLoading", {request(), answer(2), request(), reset(), answer(4)}, {{}, 0, false, false, true, {0, 1}}},
        PagingCase{"resetStartsAtZero", {request(), answer(2, false), reset(), request(), answer(1)}, {{0}, 1, false, false, true, {0, 0}}},
        PagingCase{"replacementKeepsKeysGiven", {request(), answer(3), replace({{7}}, {0}), request(), answer(2)}, {{0, 1}, 3, false, false, true, {0, 1}}},
        PagingCase{"replacementByNothing", {request(), answer(3), replace({}, {}), noMore(), request()}, {{}, 0, false, false, false, {0}}},
        PagingCase{"replacementDropsTheRunningRequest", {request(), answer(1), request(), replace({{1}, {2}}, {0, 1}), answer(4), request()}, {{0, 1}, 2, true, false, true, {0, 1, 2}}}),
    [](const ::testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

TEST(PagingController, LoadingIsObservable)
{
    ManualPages<int> pages;
    List list(pages.loader());
    pages.bind(list);
    QList<bool> seen;
    // The exact list also forbids extra signals: one change when loading starts and one when it
    // ends.
    QObject::connect(&list, &client::PagingState::changed, [&] { seen.append(list.isLoading()); });
    list.requestNextPage();
    pages.answer({1});
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST(PagingController, AnswerAfterTheListIsGoneTouchesNothing)
{
    ManualPages<int> pages;
    auto list = std::make_unique<List>(pages.loader());
    list->requestNextPage();
    // Destroys the controller while its request is open, so the answer below finds no list to
    // write to. The open count of zero shows that the answer was still taken up.
    list.reset();
    pages.answer({1, 2});
    EXPECT_EQ(pages.openCount(), 0);
}

TEST(PagingController, RowsAreReadAcrossPages)
{
    ManualPages<int> pages;
    List list(pages.loader());
    list.requestNextPage();
    pages.answer({10, 11});
    list.requestNextPage();
    pages.answer({12});
    // Page 0 holds indexes 0 and 1, so index 2 is the first row of page 1.
    EXPECT_EQ(list.itemAt(2), 12);
    EXPECT_EQ(list.items(), (QList<int>{10, 11, 12}));
}

}  // namespace
