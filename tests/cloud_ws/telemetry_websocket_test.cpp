// The telemetry WebSocket against FakeCloud's "/api/ws": what the frames carry, how
// updates are routed, how a lost connection is told and restored, the idle close,
// the change of user and the token at connect time. Time runs on the fake clock.

#include "telemetry_fixture.h"

#include "support/log_capture.h"

#include <optional>

namespace cloudws {
namespace {

using cloud::TelemetryWebsocketService;

constexpr const char* kDevice = "0f0e0d0c-0000-4000-8000-000000000001";

// The scheme picks "wss" or "ws" whatever its case, an explicit port is kept and an absent one
// stays absent. Path and query of the base address are replaced: "/ignored?q=1" leaves no trace.
TEST(TelemetryUri, TakesHostAndPortOfThePlatformAddress)
{
    struct Row {
        const char* base;
        const char* ws;
    };
    const Row rows[] = {
        {"https://cloud.example.com", "wss://cloud.example.com/api/ws"},
        {"HTTPS://cloud.example.com:8443/ignored?q=1", "wss://cloud.example.com:8443/api/ws"},
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/api/ws"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TelemetryWebsocketService::telemetryUri(QUrl(QString::fromLatin1(row.base))).toString(),
                  QString::fromLatin1(row.ws))
            << row.base;
}

// Holds one subscriber and its recorder for the tests that need no more. The recorder is optional
// because it can only be built once the subscriber exists.
class TelemetryWebsocket : public TelemetryFixture {
protected:
    // `sub` to kDevice, heard by `heard`, subscribing.
    void subscribeToTheDevice()
    {
        sub = subscriber(QString::fromLatin1(kDevice));
        // Attached between creation and subscribe(), so that the first answer cannot be missed.
        heard.emplace(*sub);
        sub->subscribe();
    }
    // The first answer to it (both keys, no points yet) has come.
    [[nodiscard]] bool answered()
    {
        // Exactly one update, so call it before anything else is pushed. Once true, the server has
        // handled the subscription and its answer has been delivered.
        return support::waitUntil([&] { return heard->data.size() == 1; });
    }

    std::unique_ptr<cloud::TelemetrySubscriber> sub;
    std::optional<Heard> heard;
};

// The token travels once per connection, inside the first frame; a later subscription on the open
// socket sends just its command.
TEST_F(TelemetryWebsocket, FirstFrameCarriesTheCommandAndTheBareTokenLaterOnesOnlyCommands)
{
    login();
    auto first = subscriber(QString::fromLatin1(kDevice));
    first->subscribe();
    ASSERT_TRUE(waitFrames(1));
    const QUrl opened = cloud.ws().openedUrls().value(0);
    EXPECT_EQ(opened.path(), QStringLiteral("/api/ws"));
    EXPECT_EQ(opened.port(), cloud.baseUrl().port());
    // Compared as text, so the order of the fields and the defaults (interval 1000, no
    // aggregation) are pinned as well. The login command takes id 0, which leaves 1 for the first
    // subscription.
    EXPECT_EQ(client::json::dumpString(frame(0)),
              QStringLiteral(R"({"cmds":[{"cmdId":1,"type":"TIMESERIES","keys":"a,b","entityType":"DEVICE",)"
                             R"("entityId":"%1","unsubscribe":false,"interval":1000,"agg":"NONE"}],)"
                             R"("authCmd":{"cmdId":0,"type":"AUTH","token":"%2"}})")
                  .arg(QString::fromLatin1(kDevice), tokens.token));

    auto second = subscriber(QStringLiteral("dev-2"), {"c"});
    second->subscribe();
    ASSERT_TRUE(waitFrames(2));
    EXPECT_FALSE(frame(1).contains("authCmd"));
    EXPECT_EQ(idsOf(frame(1)), QList<int>{2});
    // Two frames but a single token: the second subscription did not log in again.
    EXPECT_EQ(cloud.ws().authTokens(), QStringList{tokens.token});
    first->unsubscribe();
    second->unsubscribe();
}

// The loop never returns to the event loop, so all 25 commands are queued before the socket can
// open. They leave as 10 + 10 + 5, and the last frame holds ids 21 to 25.
TEST_F(TelemetryWebsocket, SubscriptionsMadeWhileOpeningGoOutInFramesOfTen)
{
    login();
    std::vector<std::unique_ptr<cloud::TelemetrySubscriber>> subscribers;
    for (int i = 0; i < 25; ++i) {
        subscribers.push_back(subscriber(QStringLiteral("dev-%1").arg(i)));
        subscribers.back()->subscribe();
    }
    ASSERT_TRUE(waitFrames(3));
    // waitFrames() stops at the third frame; this gives a surplus fourth one the chance to show
    // before the exact count.
    support::processEvents();
    ASSERT_EQ(frameCount(), 3);
    EXPECT_EQ(idsOf(frame(0)).size(), 10);
    EXPECT_EQ(idsOf(frame(1)).size(), 10);
    EXPECT_EQ(idsOf(frame(2)), (QList<int>{21, 22, 23, 24, 25}));
    EXPECT_TRUE(frame(0).contains("authCmd"));
    EXPECT_FALSE(frame(1).contains("authCmd"));
    EXPECT_FALSE(frame(2).contains("authCmd"));
    EXPECT_EQ(idsOf(frame(0)).first(), 1);
}

// A scope name makes an attribute subscription instead of a time series one, and it is sent in
// upper case whatever the caller wrote.
TEST_F(TelemetryWebsocket, AttributeScopeSubscriptionsAndUnknownTypes)
{
    login();
    auto attributes = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QStringLiteral("shared_scope"), cloud::AssetId(QStringLiteral("asset-1")), {"x"}, service());
    // The id is still null, since numbers are given out on subscribing and this subscriber never
    // does.
    EXPECT_EQ(client::json::dumpString(attributes->commands().first().toJson()),
              QStringLiteral(R"({"cmdId":null,"type":"ATTRIBUTES","keys":"x","entityType":"ASSET",)"
                             R"("entityId":"asset-1","scope":"SHARED_SCOPE","unsubscribe":false})"));
    // An unknown type is refused when the subscriber is created, so it cannot reach the platform.
    EXPECT_THROW((void)cloud::TelemetrySubscriber::createEntityAttributesSubscription(
                     QStringLiteral("LATEST"), cloud::AssetId(QStringLiteral("asset-1")), {"x"}, service()),
                 client::JsonError);
}

// Sends one message of each awkward kind down a single connection, then a good one, and checks
// what reached the subscriber, what was printed and that the socket stayed open.
TEST_F(TelemetryWebsocket, RoutesUpdatesFillsMissingKeysAndDropsWhatItCannotUse)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());  // the answer to the subscription
    EXPECT_EQ(heard->data[0].data.size(), 2);  // no points yet: both keys, empty

    support::ConsoleCapture console;
    auto& ws = cloud.ws();
    // The answer to the login command, id 0: consumed without a word, as the check for "success"
    // in the output shows.
    ws.push(Json::parse(R"({"cmdId":0,"success":true})"));
    ws.push(update(7, {"a"}));                                   // nobody's id
    ws.push(Json::parse(R"({"subscriptionId":1,"errorCode":34,"data":{}})"));
    ws.push(Json::parse(R"({"subscriptionId":1,"errorCode":34,"errorMsg":"Too many updates!","data":{}})"));
    ws.server().sendToAll(QStringLiteral("not json"));
    ws.push(Json::parse(R"({"cmdId":1,"errorCode":0})"));       // neither kind
    ws.server().sendBinaryToAll("\x01\x02");
    // Sent last as a marker: messages arrive in order, so once this one is delivered the earlier
    // ones have been dealt with.
    ws.push(update(1, {"a"}, 2000));
    // Four updates: the first answer, the two refusals and this last one. The message for id 7 and
    // the malformed ones add nothing.
    ASSERT_TRUE(support::waitUntil([&] { return heard->data.size() == 4; }));
    const QString printed = console.take();

    // A refused subscription reaches its subscriber too, which tells the user.
    EXPECT_EQ(heard->data[1].errorCode, 34);
    // Without "errorMsg" in the message the field stays unset, which differs from an empty text.
    EXPECT_FALSE(heard->data[1].errorMsg);
    EXPECT_EQ(heard->data[2].errorCode, 34);
    EXPECT_EQ(heard->data[2].errorMsg, QStringLiteral("Too many updates!"));
    // Only "a" was pushed, yet the update lists both subscribed keys in their order, "b" with no
    // points.
    const auto& delivered = heard->data[3];
    ASSERT_EQ(delivered.data.size(), 2);
    EXPECT_EQ(delivered.data[0].first, QStringLiteral("a"));
    EXPECT_EQ(delivered.data[0].second.value(0).value, QStringLiteral("1.5"));
    EXPECT_EQ(delivered.data[1].first, QStringLiteral("b"));
    EXPECT_TRUE(delivered.data[1].second.isEmpty());

    // A refusal without a message is printed by its code, one with a message by that text.
    EXPECT_TRUE(printed.contains(QStringLiteral("WebSocket Error: error code - 34.\n")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Too many updates!\n")));
    // The colon right after "message" keeps the separate "message content:" line out of this
    // count.
    EXPECT_EQ(printed.count(QStringLiteral("Failed to process websocket message: ")), 3);
    EXPECT_TRUE(printed.contains(QStringLiteral("Failed to process websocket message content: not json")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Unexpected type of websocket data")));
    EXPECT_FALSE(printed.contains(QStringLiteral("success")));
    EXPECT_TRUE(heard->errors.isEmpty());
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);  // the connection lived through it all
    sub->unsubscribe();
    EXPECT_EQ(heard->closes, 1);
}

// The first message brings a full list, the second a single "update" that is put in front of it.
// Both go to the device's subscriber because they carry its command id, 1, and "cmdUpdateType" is
// matched whatever its case.
TEST_F(TelemetryWebsocket, NotificationUpdatesAreMergedIntoTheLastList)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());
    const char* note = R"({"requestId":{"entityType":"NOTIFICATION_REQUEST","id":"r"},)"
                       R"("recipientId":{"entityType":"USER","id":"u"},"subject":"%1","text":"t","type":"GENERAL",)"
                       R"("status":"SENT"})";
    const QString first = QString::fromLatin1(note).arg(QStringLiteral("first"));
    const QString second = QString::fromLatin1(note).arg(QStringLiteral("second"));
    cloud.ws().server().sendToAll(
        QStringLiteral(R"({"cmdId":1,"cmdUpdateType":"notifications","totalUnreadCount":1,"notifications":[%1]})")
            .arg(first));
    cloud.ws().server().sendToAll(
        QStringLiteral(R"({"cmdId":1,"cmdUpdateType":"NOTIFICATIONS","totalUnreadCount":2,"update":%1})").arg(second));
    ASSERT_TRUE(support::waitUntil([&] { return heard->notifications.size() == 2; }));
    const auto& merged = heard->notifications[1];
    ASSERT_TRUE(merged.notifications);
    // Two entries though the second message carried one: the subscriber gets the stored list with
    // the new entry merged in.
    ASSERT_EQ(merged.notifications->size(), 2);
    EXPECT_EQ(merged.notifications->at(0).subject, QStringLiteral("second"));
    EXPECT_EQ(merged.notifications->at(1).subject, QStringLiteral("first"));
    // The second message says 2, but the stored update still holds the 1 of the first.
    EXPECT_EQ(heard->counts, (QList<qint64>{1, 1}));  // the stored update is what is delivered
    sub->unsubscribe();
}

// How the platform may end a connection, and what the console shows of it.
struct CloseRow {
    // Becomes the suffix of the test's name, so GoogleTest accepts only letters, digits and
    // underscores here.
    const char* name;
    int code;  // 0: the connection just drops (1006)
    // Used only with a real close code; a dropped connection sends no close frame that could carry
    // it.
    const char* reason;
    const char* printed;  // nullptr: nothing
};

class LostConnection : public TelemetryFixture, public testing::WithParamInterface<CloseRow> {};

// Runs once per way of closing. The console output differs between the rows, but the subscribers
// hear the same thing and the reconnection follows the same timing.
TEST_P(LostConnection, TellsEachSubscriberOnceThenReconnectsAfterTwoSecondsWithNewIds)
{
    const CloseRow& row = GetParam();
    login();
    auto one = subscriber(QStringLiteral("dev-1"));
    auto two = subscriber(QStringLiteral("dev-2"));
    auto three = subscriber(QStringLiteral("dev-3"));
    Heard heardOne(*one);
    Heard heardTwo(*two);
    one->subscribe();
    two->subscribe();
    three->subscribe();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 3; }));
    // Ended before the loss, so that the reconnection has one to leave out: ids 1 to 3 were given,
    // and only two subscriptions may return.
    three->unsubscribe();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 2; }));

    support::ConsoleCapture console;
    // Code 0 stands for a drop without a closing handshake; the other codes are sent with their
    // reason in a close frame.
    if (row.code == 0)
        cloud.ws().server().dropClients();
    else
        cloud.ws().server().closeAll(QWebSocketProtocol::CloseCode(row.code), QString::fromLatin1(row.reason));
    ASSERT_TRUE(support::waitUntil([&] { return heardOne.errors.size() == 1 && heardTwo.errors.size() == 1; }));
    // Lets a repeated error or a late line of output arrive before the console is read.
    support::processEvents();
    const QString printed = console.take();
    if (row.printed)
        EXPECT_TRUE(printed.contains(QString::fromLatin1(row.printed) + QLatin1Char('\n'))) << printed.toStdString();
    else
        EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    EXPECT_EQ(heardOne.errors, QStringList{QStringLiteral("WebSocket connection closed")});

    // One millisecond short of the delay: still only the first connection. The next single
    // millisecond completes the 2000.
    clock.advance(1999);
    support::processEvents();
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 2; }));
    EXPECT_EQ(heardOne.reconnects, 1);
    EXPECT_EQ(heardTwo.reconnects, 1);
    EXPECT_EQ(heardOne.errors.size(), 1);
    // Numbering restarts with the new connection: the two get 1 and 2, not 4 and 5 after the three
    // ids used before.
    EXPECT_EQ(cloud.ws().subscriptions()[0].cmdId, 1);
    EXPECT_EQ(cloud.ws().subscriptions()[1].cmdId, 2);
    // One token per connection: the new socket has to log in again.
    EXPECT_EQ(cloud.ws().authTokens().size(), 2);

    cloud.ws().pushTelemetry(QStringLiteral("DEVICE"), QStringLiteral("dev-2"), QStringLiteral("a"), 5, Json(3));
    // Three updates: the answer to the first subscription, the answer after the reconnection and
    // the pushed point.
    ASSERT_TRUE(support::waitUntil([&] { return heardTwo.data.size() == 3; }));
    // The point was pushed as the number 3 and is delivered as text.
    EXPECT_EQ(heardTwo.data.last().data[0].second[0].value, QStringLiteral("3"));
    one->unsubscribe();
    two->unsubscribe();
}

// A normal close or a bare drop prints nothing. Any other close prints its reason, and falls back
// to the numeric code when the reason is empty.
INSTANTIATE_TEST_SUITE_P(
    Closes, LostConnection,
    testing::Values(CloseRow{"dropped", 0, "", nullptr},
                    CloseRow{"normal", 1000, "", nullptr},
                    CloseRow{"internalErrorWithReason", 1011, "boom", "boom"},
                    CloseRow{"internalErrorWithoutReason", 1011, "", "WebSocket Error: error code - 1011."},
                    CloseRow{"authMissing", 1008, "Auth cmd is missing", "Auth cmd is missing"},
                    CloseRow{"pendingLimit", 1008, "Max pending updates limit reached!",
                             "Max pending updates limit reached!"}),
    [](const testing::TestParamInfo<CloseRow>& info) { return std::string(info.param.name); });

// A long outage is one event to the subscriber: one error at its start, one reconnection at its
// end, and silence about the failed attempts between them.
TEST_F(TelemetryWebsocket, UnreachableForAMinuteRetriesEveryTwoSecondsAndTellsOnce)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());

    auto& server = cloud.ws().server();
    // Set before the drop, so that the first attempt to reconnect already hangs.
    server.hangHandshakes();
    server.dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return heard->errors.size() == 1; }));
    // Each attempt: 2 s of waiting, then a handshake that never ends, given up after
    // the open time-out.
    int attempts = 0;
    // Each round takes 2000 + 1000 ms, so a minute holds 60000 / 3000 = 20 attempts.
    for (qint64 elapsed = 0; elapsed < 60000; elapsed += 2000 + kOpenTimeoutMs) {
        clock.advance(2000);
        // The handshake reaches the server in real time. Advancing before it is counted could let
        // the time-out end the attempt first.
        ASSERT_TRUE(support::waitUntil([&] { return server.hungHandshakes() == attempts + 1; })) << attempts;
        ++attempts;
        clock.advance(kOpenTimeoutMs);
        // Lets the client act on the expired attempt and start the next wait, which the following
        // advance relies on.
        support::processEvents();
    }
    EXPECT_EQ(attempts, 20);
    EXPECT_EQ(heard->errors.size(), 1);
    EXPECT_EQ(heard->reconnects, 0);

    server.hangHandshakes(false);
    // The last attempt has already timed out, so one more wait of 2 s leads to a handshake that is
    // answered.
    clock.advance(2000);
    ASSERT_TRUE(support::waitUntil([&] { return heard->reconnects == 1 && cloud.ws().subscriptions().size() == 1; }));
    EXPECT_EQ(cloud.ws().subscriptions()[0].cmdId, 1);
    EXPECT_EQ(heard->errors.size(), 1);
    sub->unsubscribe();
}

// A dead peer that keeps its connection open is noticed by the missing pong. That takes two
// intervals: one until the ping, one more without an answer.
TEST_F(TelemetryWebsocket, APeerThatNeverAnswersPingsIsGivenUpAndTriedAgain)
{
    constexpr int kPingIntervalMs = 30000;
    client::NetworkSettings values = settings.get();
    // The request time-out doubles as the ping interval; 30 s here in place of the fixture's 24
    // hours, so that two steps of the clock are enough.
    values.cloudRequestTimeoutMs = kPingIntervalMs;
    settings.set(values);
    login();
    cloud.ws().server().ignorePings();
    subscribeToTheDevice();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().server().ignoredBytes() > 0; }));
    // What had arrived before the clock moved; growth beyond it is the ping.
    const qint64 sent = cloud.ws().server().ignoredBytes();
    clock.advance(kPingIntervalMs);  // the ping
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().server().ignoredBytes() > sent; }));
    // A ping without an answer so far is not yet a failure; the peer has until the next interval.
    EXPECT_TRUE(heard->errors.isEmpty());
    clock.advance(kPingIntervalMs);  // still no pong
    ASSERT_TRUE(support::waitUntil([&] { return heard->errors.size() == 1; }));

    cloud.ws().server().ignorePings(false);
    clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
    ASSERT_TRUE(support::waitUntil([&] { return heard->reconnects == 1 && cloud.ws().subscriptions().size() == 1; }));
    sub->unsubscribe();
}

// An oversized message costs the connection but not the subscription, which is made again after
// the usual delay.
TEST_F(TelemetryWebsocket, AMessagePastTheSizeCapIsDroppedAndTheStreamComesBack)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());
    support::ConsoleCapture console;
    // One byte above the limit, the smallest size that must be refused.
    cloud.ws().server().sendOversizedToAll(TelemetryWebsocketService::kMaxIncomingMessageBytes + 1);
    // The longer limit leaves room for a message of that size to cross the loopback in real time.
    ASSERT_TRUE(support::waitUntil([&] { return heard->errors.size() == 1; }, 20000));
    EXPECT_FALSE(console.take().isEmpty());
    EXPECT_EQ(heard->data.size(), 1);
    clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
    // The second update is the answer to the renewed subscription; nothing of the oversized
    // message was delivered.
    ASSERT_TRUE(support::waitUntil([&] { return heard->reconnects == 1 && heard->data.size() == 2; }));
    sub->unsubscribe();
}

// The idle countdown does not start with the unsubscribe itself but with the next message from the
// server, whoever it is for.
TEST_F(TelemetryWebsocket, TheLastUnsubscribeClosesNinetySecondsAfterTheNextFrame)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());  // no frame on its way
    sub->unsubscribe();
    // Frame 0 was the subscription, frame 1 is the unsubscribe, which repeats the command's id.
    ASSERT_TRUE(waitFrames(2));
    const Json unsubscribe = frame(1)["cmds"][0];
    EXPECT_EQ(unsubscribe["cmdId"], 1);
    EXPECT_EQ(unsubscribe["unsubscribe"], true);

    clock.advance(600000);  // no frame arrives: it stays open
    support::processEvents();
    EXPECT_EQ(cloud.ws().clientCount(), 1);

    // The count before the push. One timer more shows that the countdown is armed, and only then
    // may the clock move, or the deadline would be counted from a later time.
    const std::size_t timers = clock.pendingTimers();
    cloud.ws().push(update(9, {"a"}));  // the idle close is timed from here
    ASSERT_TRUE(support::waitUntil([&] { return clock.pendingTimers() == timers + 1; }));
    // One millisecond before the deadline the socket is still open; the next one closes it.
    clock.advance(TelemetryWebsocketService::kIdleCloseMs - 1);
    support::processEvents();
    EXPECT_EQ(cloud.ws().clientCount(), 1);
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().clientCount() == 0; }));

    // Inactive now: an unsubscribe sends nothing but ends the streams; numbering goes on.
    auto idle = subscriber(QStringLiteral("dev-2"));
    Heard heardIdle(*idle);
    // This subscriber never subscribed and no socket is open, yet its listeners are still told
    // that the stream has ended.
    idle->unsubscribe();
    EXPECT_EQ(heardIdle.closes, 1);
    auto next = subscriber(QStringLiteral("dev-3"));
    next->subscribe();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    // Id 2 follows the 1 used before: an idle close keeps the numbering, unlike a lost connection,
    // which restarts it at 1.
    EXPECT_EQ(cloud.ws().subscriptions()[0].cmdId, 2);
    // Subscription, unsubscribe and this new subscription; the idle subscriber's unsubscribe added
    // no frame.
    EXPECT_EQ(frameCount(), 3);
    next->unsubscribe();
}

TEST_F(TelemetryWebsocket, ANewSubscriptionCancelsThePendingIdleClose)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());  // no frame on its way
    sub->unsubscribe();
    // Taken after the first answer was delivered; an answer still on its way could arm the
    // countdown by itself and spoil the comparison.
    const std::size_t timers = clock.pendingTimers();
    cloud.ws().push(update(9, {"a"}));
    ASSERT_TRUE(support::waitUntil([&] { return clock.pendingTimers() == timers + 1; }));
    // 60 s of the 90 have gone when the new subscription comes. Another 60 s make 120, past the
    // old deadline, so a countdown left running would have closed the socket.
    clock.advance(60000);
    auto next = subscriber(QStringLiteral("dev-2"));
    next->subscribe();
    // The third frame, after the subscription and its unsubscribe, goes out on the socket that is
    // still open.
    ASSERT_TRUE(waitFrames(3));
    clock.advance(60000);
    support::processEvents();
    EXPECT_EQ(cloud.ws().clientCount(), 1);
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);
    next->unsubscribe();
}

// A subscriber that leaves while the connection is down must not be restored with the others, nor
// hear of a reconnection.
TEST_F(TelemetryWebsocket, UnsubscribingDuringTheReconnectionWaitIsNotSubscribedAgain)
{
    login();
    auto stays = subscriber(QStringLiteral("dev-1"));
    auto leaves = subscriber(QStringLiteral("dev-2"));
    Heard heardLeaves(*leaves);
    stays->subscribe();
    leaves->subscribe();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 2; }));
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return heardLeaves.errors.size() == 1; }));
    leaves->unsubscribe();  // an open attempt at once: the one remaining is subscribed again
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    // The original wait would end here. The count of two connections shows that it does not open a
    // third beside the one already made.
    clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
    support::processEvents();
    EXPECT_EQ(cloud.ws().openedUrls().size(), 2);
    EXPECT_EQ(cloud.ws().subscriptions().size(), 1);
    EXPECT_EQ(cloud.ws().subscriptions()[0].entityId, QStringLiteral("dev-1"));
    // The remaining subscription is numbered afresh, as after any lost connection.
    EXPECT_EQ(cloud.ws().subscriptions()[0].cmdId, 1);
    EXPECT_EQ(heardLeaves.reconnects, 0);
    stays->unsubscribe();
}

// A logout is not a lost connection: the old subscriber hears no error, no reconnection and no end
// of stream, and no new attempt is made.
TEST_F(TelemetryWebsocket, LogoutClosesSilentlyForgetsEverythingAndTheNextUserStartsAtOne)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());
    auto logout = tb->logout();
    // The logout waits on the fake clock, so the clock is advanced between starting and awaiting
    // it; awaiting first would wait for a timer that nobody moves.
    clock.advance(cloud::kLogoutDelayMs);
    support::await(std::move(logout));
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().clientCount() == 0; }));
    // Five reconnection delays of 2 s: enough for an unwanted attempt to show.
    clock.advance(10000);
    support::processEvents();
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);
    EXPECT_TRUE(heard->errors.isEmpty());
    EXPECT_EQ(heard->reconnects, 0);
    EXPECT_EQ(heard->closes, 0);

    login();
    auto next = subscriber(QStringLiteral("dev-2"));
    next->subscribe();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    EXPECT_EQ(cloud.ws().subscriptions()[0].entityId, QStringLiteral("dev-2"));
    // The old user's subscriber held id 1 as well, so its late unsubscribe would hit this
    // subscription if the number alone decided.
    EXPECT_EQ(cloud.ws().subscriptions()[0].cmdId, 1);
    // The old user's subscriber ending late touches nothing of the new one's.
    sub->unsubscribe();
    support::processEvents(5);
    EXPECT_EQ(cloud.ws().subscriptions().size(), 1);
    next->unsubscribe();
}

// The token is checked when connecting: an expired one is renewed over HTTP first, and the socket
// then opens with the new one.
TEST_F(TelemetryWebsocket, AnExpiredAccessTokenIsRefreshedWithoutAReset)
{
    login();
    // One second past its life, with the refresh token still usable.
    clock.advance(cloud.accessLifetimeMs + 1000);
    ASSERT_FALSE(tb->client().isJwtTokenValid());
    // Forgets the requests so far, so that the count below covers only what subscribing causes.
    cloud.http().clearRequests();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());
    EXPECT_EQ(cloud.http().requestsTo(QStringLiteral("/api/auth/token")).size(), 1);
    ASSERT_EQ(cloud.ws().authTokens().size(), 1);
    EXPECT_NE(cloud.ws().authTokens()[0], tokens.token);
    EXPECT_EQ(cloud.ws().authTokens()[0], *tb->client().accessToken());
    // The command that waited for the refresh keeps its first id, and it goes out once.
    EXPECT_EQ(idsOf(frame(0)), QList<int>{1});
    EXPECT_TRUE(tb->loggedIn());
    sub->unsubscribe();
}

// With the refresh token expired too there is nothing to renew the session with, so subscribing
// ends it instead of opening a socket.
TEST_F(TelemetryWebsocket, AnExpiredRefreshTokenLogsOutAndConnectsNothing)
{
    login();
    clock.advance(cloud.refreshLifetimeMs + 1000);
    subscribeToTheDevice();
    ASSERT_TRUE(support::waitUntil([&] { return !tb->loggedIn(); }));
    // Time for several reconnection delays, in which no socket may be opened for the ended
    // session.
    clock.advance(10000);
    support::processEvents(5);
    EXPECT_TRUE(cloud.ws().openedUrls().isEmpty());
    EXPECT_FALSE(tb->client().accessToken());
    EXPECT_TRUE(heard->errors.isEmpty());
    sub->unsubscribe();  // inactive: nothing to send
    // The end of the stream is told even though no connection was ever made.
    EXPECT_EQ(heard->closes, 1);
}

// An outage longer than the access token's life: every reconnection refreshes the
// token first, and a refresh that cannot reach the platform keeps the session and
// tries again with the next attempt, 2 s later.
TEST_F(TelemetryWebsocket, AnOutageLongerThanTheTokenKeepsTheSessionAndReconnectsAfterIt)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());

    constexpr int kFailedRefreshes = 3;
    // The next three refresh requests are cut off without an answer, which says nothing about
    // whether the token is still good.
    cloud.failNext("POST", QStringLiteral("/api/auth/token"), support::FakeResponse::drop(), kFailedRefreshes);
    cloud.http().clearRequests();
    // Expires the token while the socket is still open; the drop that follows makes the next
    // connection need a new one.
    clock.advance(cloud.accessLifetimeMs + 1000);
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return heard->errors.size() == 1; }));

    for (int attempt = 1; attempt <= kFailedRefreshes; ++attempt) {
        clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
        ASSERT_TRUE(support::waitUntil([&] {
            // Waits for the request to arrive and also for the client to finish with its failure.
            // The next delay starts only after that, so advancing earlier could miss it.
            return cloud.http().requestsTo(QStringLiteral("/api/auth/token")).size() == attempt
                && !tb->client().refreshTokenPending();
        })) << attempt;
        support::processEvents();
        EXPECT_TRUE(tb->loggedIn()) << attempt;
        // The stored refresh token is untouched, so the session can still be renewed later.
        EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.refresh_token")), tokens.refreshToken) << attempt;
    }
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1) << "no socket opens with an expired token";

    // The prepared failures are used up, so the fourth attempt gets its token and opens the
    // socket.
    clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
    ASSERT_TRUE(support::waitUntil([&] { return heard->reconnects == 1 && cloud.ws().subscriptions().size() == 1; }));
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_EQ(heard->errors.size(), 1) << "one error for the whole outage";
    // One token for each of the two connections that opened; the failed attempts got no further
    // than HTTP.
    ASSERT_EQ(cloud.ws().authTokens().size(), 2);
    EXPECT_EQ(cloud.ws().authTokens()[1], *tb->client().accessToken());
    EXPECT_NE(cloud.ws().authTokens()[1], tokens.token);
    sub->unsubscribe();
}

// The counterpart to an unreachable platform: here it answers, with a refusal, so the session ends
// and no further attempt follows.
TEST_F(TelemetryWebsocket, ARefreshThePlatformRefusesAtAReconnectionLogsOut)
{
    login();
    subscribeToTheDevice();
    ASSERT_TRUE(answered());

    cloud.failNext("POST", QStringLiteral("/api/auth/token"),
                   support::FakeCloud::errorReply(401, 10, QStringLiteral("Token is invalid")));
    clock.advance(cloud.accessLifetimeMs + 1000);
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return heard->errors.size() == 1; }));
    clock.advance(TelemetryWebsocketService::kReconnectDelayMs);
    ASSERT_TRUE(support::waitUntil([&] { return !tb->loggedIn(); }));
    // The stored refresh token is removed together with the session, unlike after a refresh that
    // got no answer.
    EXPECT_FALSE(secure.values.contains(QStringLiteral("tb_client.refresh_token")));
    // Ten delays, 20 s in all, without a second connection.
    clock.advance(10 * TelemetryWebsocketService::kReconnectDelayMs);
    support::processEvents(5);
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);
    EXPECT_EQ(heard->reconnects, 0);
    sub->unsubscribe();
}

// A plain "ws" address to a remote host would carry the token in the clear: a
// configuration error, told once, never tried again every 2 s.
TEST_F(TelemetryWebsocket, AnInsecureAddressIsToldOnceAndNeverRetried)
{
    login();
    client::NetworkSettings values = settings.get();
    values.platformBaseUrl = QUrl(QStringLiteral("http://cloud.test"));
    // Started before the new address is set, so that the single message is counted wherever it is
    // printed.
    support::ConsoleCapture console;
    settings.set(values);
    // A second service on the same clock and storage, made once the settings hold the remote
    // address.
    std::unique_ptr<client::TbClientService> remote =
        std::make_unique<client::TbClientService>(transport, settings, clock, storage);
    support::await(remote->client().setUserFromJwtToken(tokens.token, tokens.refreshToken));
    auto& ws = remote->client().getTelemetryService();
    auto first = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QStringLiteral("LATEST_TELEMETRY"), cloud::DeviceId(QStringLiteral("dev-1")), {"a"}, ws);
    auto second = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QStringLiteral("LATEST_TELEMETRY"), cloud::DeviceId(QStringLiteral("dev-2")), {"a"}, ws);
    Heard heardFirst(*first);
    first->subscribe();
    // Ten delays before the second subscriber and ten after it, so that neither waiting nor a new
    // subscription may repeat the message.
    clock.advance(10 * TelemetryWebsocketService::kReconnectDelayMs);
    second->subscribe();
    clock.advance(10 * TelemetryWebsocketService::kReconnectDelayMs);
    support::processEvents(5);
    EXPECT_EQ(console.take().count(QStringLiteral("refused to send the token")), 1);
    EXPECT_EQ(heardFirst.errors.size(), 1);
    // Both services share this clock, so zero rules out a waiting retry in either.
    EXPECT_EQ(clock.pendingTimers(), 0u) << "no reconnection is waiting";
    first->unsubscribe();
    second->unsubscribe();
}

}  // namespace
}  // namespace cloudws
