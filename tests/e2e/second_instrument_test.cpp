// Two instruments one after the other, as a user walks them: instrument A opened from
// the list and left, then instrument B opened from the same list. A left screen must
// stop everything it started, so nothing reaches A after the leave and every request
// of B's screen reaches B, through the one shared instrument client.

#include "e2e_fixture.h"

#include "support/loopback_guard.h"
#include "ui/device_home/home_app_bar.h"

namespace e2e {
namespace {

class SecondInstrument : public EndToEnd {
protected:
    void leave()
    {
        router->pop();
        services.clock.advance(shell::Router::kTransitionMs + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(support::waitUntil([&] { return home.isNull(); })) << "the home screen stayed";
        ASSERT_EQ(router->depth(), 1);
    }

    [[nodiscard]] static QStringList pathsOf(const QList<support::RecordedRequest>& requests)
    {
        QStringList out;
        for (const support::RecordedRequest& request : requests)
            out << request.path;
        return out;
    }
};

TEST_F(SecondInstrument, NothingReachesTheFirstAfterItsScreenIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    ASSERT_NO_FATAL_FAILURE(leave());
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; })) << "A's stream stayed open";
    support::processEvents();
    const auto opened = instrument.ws().openedUrls().size();
    instrument.clearRecords();
    instrument.http().clearRequests();
    hotspot.clearRecords();
    hotspot.http().clearRequests();

    ASSERT_NO_FATAL_FAILURE(openCard(kHotspotId));
    EXPECT_EQ(services->instrument().baseUrl(), hotspot.baseUrl());
    EXPECT_EQ(connection()->port(), hotspot.port());
    ASSERT_TRUE(support::waitUntil([&] { return !hotspot.rpcCalls(QStringLiteral("getTargets")).isEmpty(); }))
        << "B was never asked for its targets";
    EXPECT_TRUE(support::waitUntil([&] { return hotspot.ws().clientCount() == 1; })) << "B's stream never opened";

    // Minutes of B's screen: heartbeats, the cloud-link poll, the chart's and the
    // clock checks' timers.
    for (int i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(beat());
    services.clock.advance(client::HomeAppBar::kCloudPollMs * 3);
    support::processEvents();

    // The list under B's screen still probes A's card, as it does while it exists; a
    // live stream's own identity check would follow an opened stream, which A never saw.
    QList<support::RecordedRequest> screens;
    for (const support::RecordedRequest& request : instrument.http().requests()) {
        if (request.method != "GET" || request.path != QStringLiteral("/api/attribute"))
            screens << request;
    }
    EXPECT_TRUE(screens.isEmpty()) << "A got: " << pathsOf(screens).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(instrument.rpcCalls().isEmpty());
    EXPECT_EQ(instrument.ws().openedUrls().size(), opened) << "a stream to A was opened again";
    EXPECT_EQ(instrument.ws().clientCount(), 0);
    EXPECT_FALSE(hotspot.rpcCalls().isEmpty());

    const std::vector<std::string> outside = support::takeLoopbackViolations();
    EXPECT_TRUE(outside.empty()) << outside.front();
}

TEST_F(SecondInstrument, EachHomeScreenIsTitledWithItsInstrumentsName)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    // A announced itself as "Pier"; B's name came with its answer to the probe.
    EXPECT_EQ(home->appBar()->title(), QStringLiteral("Pier"));
    ASSERT_NO_FATAL_FAILURE(leave());
    const QString second = list->card(kHotspotId)->device().name.value_or(QString());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NE(second, QStringLiteral("Pier"));
    ASSERT_NO_FATAL_FAILURE(openCard(kHotspotId));
    EXPECT_EQ(home->appBar()->title(), second);
}

}  // namespace
}  // namespace e2e
