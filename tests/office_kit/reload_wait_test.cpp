/*
 * Tests waiting for a list reload, with a real request to a local server and a clock moved by
 * hand. The routed list sends one request per page, and its refresh resets the list, asks for the
 * first page and waits for the loading to end or the cap to pass. A helper coroutine stores the
 * outcome, so a test can look at it while the wait is still running. Routes that hang keep the
 * loading open; a route that replies lets it finish.
 */
#include "base/net/http_transport.h"
#include "services/app_services.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/test_services.h"
#include "view_models/office/paging_controller.h"
#include "view_models/office/reload_wait.h"

#include <gtest/gtest.h>

namespace {

using client::ReloadEnd;

// A free coroutine: a lambda's captures would be gone before it resumes.
QCoro::Task<> record(QCoro::Task<ReloadEnd> waiting, std::optional<ReloadEnd>* end)
{
    *end = co_await std::move(waiting);
}

// A list whose pages come from one route of a local server.
struct RoutedList {
    support::TestServices services;
    support::FakeHttpServer server;
    // The reply's content is ignored: any completed request gives the same two rows, so the route
    // only decides when the page arrives.
    client::PagingController<int> list{[this](int) -> QCoro::Task<QList<int>> {
        client::OutgoingRequest request;
        request.url = server.baseUrl().resolved(QUrl(QStringLiteral("/alarms")));
        client::HttpPolicy policy;
        policy.useProxy = false;
        policy.maxBodyBytes = client::kCloudReplyCap;
        (void)co_await services->transport().send(request, policy);
        QList<int> page{1, 2};
        co_return page;
    }};

    [[nodiscard]] QCoro::Task<ReloadEnd> refresh(std::optional<qint64> capMs)
    {
        return client::reloadAndWait(
            list,
            [this] {
                // The reset drops the old pages but requests nothing. With no view attached to ask
                // for page 0, the reload has to do it itself.
                list.reset();
                list.requestNextPage();
            },
            services.clock, capMs);
    }
};

TEST(PullToRefreshWait, CapEndsTheWaitWhileTheRouteHangs)
{
    RoutedList routed;
    routed.server.route("GET", QStringLiteral("/alarms"), support::FakeResponse::hang());
    std::optional<ReloadEnd> end;
    auto watch = record(routed.refresh(10'000), &end);
    // Waits until the request has reached the server, so the clock moves only when the list is
    // really held up by the route.
    ASSERT_TRUE(support::waitUntil([&] { return !routed.server.requestsTo(QStringLiteral("/alarms")).isEmpty(); }));

    // One millisecond short of the cap the wait must still run; the next one ends it.
    routed.services.clock.advance(9'999);
    EXPECT_FALSE(end);
    routed.services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, ReloadEnd::capped);
    EXPECT_TRUE(routed.list.isLoading()) << "the list carries on after the indicator closed";
}

TEST(PullToRefreshWait, EndsWhenTheReloadedPageArrives)
{
    RoutedList routed;
    routed.server.route("GET", QStringLiteral("/alarms"), support::FakeResponse::json(client::Json::object()));
    // Runs with and without a cap on the same list, so the second round also shows that a reload
    // replaces the two rows and does not add to them.
    for (const std::optional<qint64> cap : {std::optional<qint64>(10'000), std::optional<qint64>()}) {
        const ReloadEnd end = support::await(routed.refresh(cap));
        EXPECT_EQ(end, ReloadEnd::reloaded);
        EXPECT_EQ(routed.list.itemCount(), 2);
        EXPECT_EQ(routed.services.clock.pendingTimers(), 0u) << "the cap is cancelled";
    }
}

TEST(PullToRefreshWait, WithoutCapItWaitsForTheAnswer)
{
    RoutedList routed;
    routed.server.route("GET", QStringLiteral("/alarms"), support::FakeResponse::hang());
    std::optional<ReloadEnd> end;
    auto watch = record(routed.refresh(std::nullopt), &end);
    // Twice the cap used in the other tests, and still no outcome.
    routed.services.clock.advance(20'000);
    EXPECT_FALSE(end);
    // The cancel ends the loading without any rows, and the wait finishes within this call. The
    // outcome reloaded therefore says that loading has stopped, not that a page arrived.
    routed.list.cancel();
    EXPECT_EQ(end, ReloadEnd::reloaded) << "a cancel ends the loading the wait looks for";
}

}  // namespace
