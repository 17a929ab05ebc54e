// Realtime telemetry of the point data overview on the fake platform's WebSocket:
// one subscription per point, buffered values drawn once per burst, windows, stream
// errors told once per connection event, and nothing after the screen closed.

#include "point_detail/engine_fixture.h"

#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/telemetry_websocket_service.h"

namespace {

using client::Json;
using point_detail_test::EngineFixture;
using client::RealtimeMode;

// Runs the point data engine against the fake WebSocket and a clock that the tests move by hand. A
// test subscribes its points, pushes frames, waits with buffered() until the engine holds the
// samples, and then advances the clock by 400 ms to let the pending redraw run. That order
// matters: the redraw is scheduled when a sample arrives, so moving the clock before the frame is
// in would leave nothing due.
class EngineRealtime : public EngineFixture {
protected:
    // Subscribes the points (preselected), waits until the fake holds every subscription.
    void subscribe(const QStringList& ids)
    {
        loadPoints(ids);
        // A failed ASSERT returns from this helper only; the test that called it is marked failed
        // but goes on.
        ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == ids.size(); }));
        support::processEvents();
    }

    // One frame to the subscription of `id` with `values` at the given times.
    void push(const QString& id, const QList<std::pair<qint64, Json>>& values, int errorCode = 0,
              Json errorMsg = nullptr)
    {
        // The frame must carry the command id of the point's own subscription. -1 stands for "none
        // found" and stops the push below; if a point had several subscriptions, the last one
        // listed would be used.
        int subscription = -1;
        for (const auto& s : cloud.ws().subscriptions()) {
            if (s.entityId == id)
                subscription = s.cmdId;
        }
        ASSERT_GE(subscription, 0);
        Json list = Json::array();
        for (const auto& [ts, value] : values)
            list.push_back(Json::array({ts, value}));
        Json frame = Json::object();
        frame["subscriptionId"] = subscription;
        frame["errorCode"] = errorCode;
        frame["errorMsg"] = std::move(errorMsg);
        // Samples travel as [time, value] pairs under the metric's name. The name is fixed to
        // "dx", so this helper suits only points whose live metric is dx.
        frame["data"] = Json::object({{"dx", std::move(list)}});
        cloud.ws().push(frame);
    }

    // Waits until the point's buffer holds `count` samples.
    [[nodiscard]] bool buffered(const QString& id, qsizetype count)
    {
        // The match is exact: a buffer that has already grown past `count` never satisfies it and
        // the wait times out. A point without a buffer counts as holding 0 samples.
        return support::waitUntil([&] {
            for (const auto& [point, samples] : engine->realtimeBuffers()) {
                if (point == id)
                    return samples.size() == count;
            }
            return count == 0;
        });
    }
};

TEST_F(EngineRealtime, OneSubscriptionPerPointAndLoadingUntilTheFirstData)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    subscribe({a, b});
    EXPECT_EQ(engine->subscriberCount(), 2);
    for (const auto& s : cloud.ws().subscriptions())
        EXPECT_EQ(s.keys, QStringList{QStringLiteral("dx")});
    EXPECT_TRUE(engine->isLoadingTelemetry());
    // A minute without data shows that loading is ended by a sample and not by time. No history
    // query may have been made either.
    clock.advance(60'000);
    support::processEvents();
    EXPECT_TRUE(engine->isLoadingTelemetry()) << "no sample came";
    EXPECT_FALSE(engine->lastQuery());
}

TEST_F(EngineRealtime, ABurstOfUpdatesIsDrawnOnce400msAfterItsFirst)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    subscribe({a});
    const qint64 now = clock.nowMs();
    // Twenty separate frames, each with its own time 1 ms after the last, while the test clock
    // stands still. They must share one redraw.
    for (int i = 0; i < 20; ++i)
        push(a, {{now + i, Json(std::to_string(i))}});
    ASSERT_TRUE(buffered(a, 20));
    const int before = redraws;
    // 399 ms and then 1 ms pin the delay to exactly 400 ms: nothing may be drawn one millisecond
    // early.
    clock.advance(399);
    support::processEvents();
    EXPECT_EQ(redraws, before);
    clock.advance(1);
    support::processEvents();
    EXPECT_EQ(redraws, before + 1);
    EXPECT_FALSE(engine->isLoadingTelemetry());
    ASSERT_EQ(engine->seriesData().size(), 1);
    EXPECT_EQ(engine->seriesData()[0].second.size(), 20);
    // A drawn sample is keyed by the point's label, while the buffers are looked up by its id.
    EXPECT_EQ(engine->seriesData()[0].second.front().pointKey, QStringLiteral("Crest"));
}

TEST_F(EngineRealtime, TheBufferKeepsTheNewest3000)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    subscribe({a});
    QList<std::pair<qint64, Json>> values;
    // One sample more than fits, with values 0 to 3000. Value 0 is the oldest and must be dropped,
    // which leaves 3000 samples starting at value 1.
    for (int i = 0; i < client::kRealtimeBufferSize + 1; ++i)
        values.append(std::pair<qint64, Json>(clock.nowMs() - 10'000 + i, Json(i)));
    push(a, values);
    ASSERT_TRUE(buffered(a, client::kRealtimeBufferSize));
    clock.advance(400);
    support::processEvents();
    ASSERT_EQ(engine->seriesData().size(), 1);
    EXPECT_EQ(engine->seriesData()[0].second.size(), client::kRealtimeBufferSize);
    EXPECT_EQ(engine->seriesData()[0].second.front().value, 1) << "the oldest is gone";
}

TEST_F(EngineRealtime, AWindowHidesOlderSamplesWithoutResubscribing)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    subscribe({a});
    const qint64 now = clock.nowMs();
    // Ages of 120 s, 30 s and 0 s: a one-minute window must hide the first and keep the other two.
    push(a, {{now - 120'000, Json("1")}, {now - 30'000, Json("2")}, {now, Json("3")}});
    ASSERT_TRUE(buffered(a, 3));
    clock.advance(400);
    support::processEvents();
    ASSERT_EQ(valuesOf(0), (QList<double>{1, 2, 3}));
    // commands(false) counts subscribe commands and commands(true) unsubscribe commands. Neither
    // may grow when only the window changes.
    const int subscribes = commands(false);
    support::await(engine->chooseRealtimeMode(RealtimeMode::last1Min));
    EXPECT_EQ(valuesOf(0), (QList<double>{2, 3}));
    support::await(engine->chooseRealtimeMode(RealtimeMode::latest));
    EXPECT_EQ(valuesOf(0), (QList<double>{1, 2, 3})) << "the buffer kept everything";
    support::processEvents();
    EXPECT_EQ(commands(false), subscribes);
    EXPECT_EQ(commands(true), 0);
}

// A refused update (errorCode other than 0) is told and keeps its values out; one
// with errorCode 0 is data.
TEST_F(EngineRealtime, AnUpdateWithErrorCodeZeroIsData)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    subscribe({a});
    // The refused value goes first, so a buffer of exactly one sample holding 2.5 proves that 1.5
    // was kept out. With no error text in the frame, the message names the code, "5".
    push(a, {{clock.nowMs(), Json("1.5")}}, 5);
    push(a, {{clock.nowMs(), Json("2.5")}}, 0);
    ASSERT_TRUE(buffered(a, 1));
    clock.advance(400);
    support::processEvents();
    EXPECT_EQ(valuesOf(0), QList<double>{2.5});
    EXPECT_EQ(toasts, QStringList{l10n::AppL10n::of().realtimeSubscriptionFailed(QStringLiteral("5"))});
}

TEST_F(EngineRealtime, ADroppedConnectionIsToldOnceAndItsReconnectOnce)
{
    QStringList ids;
    for (int i = 1; i <= 5; ++i)
        ids << addPoint(i, QStringLiteral("P%1").arg(i));
    subscribe(ids);
    // All five subscriptions lose their connection at once, which must give one message and not
    // five.
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return !toasts.isEmpty(); }));
    // The wait above ends at the first toast; this lets further ones arrive before the list is
    // compared.
    support::processEvents();
    const auto& t = l10n::AppL10n::of();
    EXPECT_EQ(toasts, QStringList{t.realtimeConnectionFailed(QStringLiteral("WebSocket connection closed"))});
    toasts.clear();
    // The reconnect waits on the test clock, so it starts only after this step. All five points
    // must be subscribed again before the single "reconnected" message is checked.
    clock.advance(cloud::TelemetryWebsocketService::kReconnectDelayMs);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 5; }));
    support::processEvents();
    EXPECT_EQ(toasts, QStringList{t.realtimeReconnected()});
    toasts.clear();
    // A second event is told again.
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return !toasts.isEmpty(); }));
    support::processEvents();
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(EngineRealtime, ChangingTheSelectionEndsTheOldSubscriptionsAndDropsTheirData)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    subscribe({a});
    push(a, {{clock.nowMs(), Json("1")}});
    ASSERT_TRUE(buffered(a, 1));
    support::await(engine->confirmPoints(QSet<QString>{b}));
    ASSERT_TRUE(support::waitUntil([&] { return commands(true) == 1; }));
    // Reaches the moment at which the sample of the old point would have been drawn.
    clock.advance(400);
    support::processEvents();
    EXPECT_TRUE(engine->seriesData().isEmpty()) << "the old point's pending redraw was cancelled";
    EXPECT_TRUE(engine->isLoadingTelemetry());
    EXPECT_EQ(engine->subscriberCount(), 1);
}

TEST_F(EngineRealtime, AfterCloseEveryPointIsUnsubscribedAndNothingIsTold)
{
    QStringList ids;
    for (int i = 1; i <= 3; ++i)
        ids << addPoint(i, QStringLiteral("P%1").arg(i));
    subscribe(ids);
    push(ids[0], {{clock.nowMs(), Json("1")}});
    ASSERT_TRUE(buffered(ids[0], 1));
    engine->close();
    ASSERT_TRUE(support::waitUntil([&] { return commands(true) == 3; }));
    const int before = redraws;
    // Each step from here would have an effect on an open engine: the pending sample would be
    // drawn, the dropped connection told, and the reconnect started once its delay had passed.
    clock.advance(400);
    cloud.ws().server().dropClients();
    clock.advance(cloud::TelemetryWebsocketService::kReconnectDelayMs);
    support::processEvents();
    support::processEvents();
    EXPECT_EQ(redraws, before);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(engine->subscriberCount(), 0);
}

}  // namespace
