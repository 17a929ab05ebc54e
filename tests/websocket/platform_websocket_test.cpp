// The cloud live stream over a scripted telemetry subscription: the connect rules,
// the mapping of each update onto live messages, the unrecognised-update lines and
// their per-connection count, errors, and dispose.

#include "instrument/live/live_socket_error.h"
#include "instrument/live/platform_websocket.h"
#include "stream_recorder.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/settable_login_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;
using client::TelemetryUpdate;
using client::WebSocketMessage;
using websocket_test::StreamRecorder;

// A subscription that counts calls and never sends data by itself. The tests emit updated, failed
// and ended on it, which lets them choose the exact moment of each signal, even after the socket
// has let it go.
class FakeSubscription final : public client::TelemetrySubscription {
public:
    void subscribe() override { ++subscribes; }
    void unsubscribe() override
    {
        ++unsubscribes;
        // Emitted inside the call, so the socket is told of the end while it is still
        // unsubscribing. ReconnectingUnsubscribesTheEarlierSubscriber depends on this to show that
        // such an end does not close the stream.
        Q_EMIT ended();
    }
    int subscribes = 0;
    int unsubscribes = 0;
};

// Hands out a new FakeSubscription for each request and notes what was asked for. The caller owns
// the subscription; this class keeps guarded pointers, so a test can see whether an earlier one
// still exists.
class FakeSubscriptions final : public client::TelemetrySubscriptions {
public:
    std::unique_ptr<client::TelemetrySubscription> latestTelemetry(const QString& deviceUuid,
                                                                   const QStringList& keys) override
    {
        uuids << deviceUuid;
        lastKeys = keys;
        auto subscription = std::make_unique<FakeSubscription>();
        // Taken before the return gives ownership away. The QPointer turns null by itself once the
        // subscription is deleted.
        made << subscription.get();
        return subscription;
    }

    // Null before the first connect, and also when the newest subscription has been deleted.
    [[nodiscard]] FakeSubscription* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    // Grows by one entry with each request, while lastKeys is overwritten, so a test can tell from
    // the list how often the socket asked.
    QStringList uuids;
    QStringList lastKeys;
    QList<QPointer<FakeSubscription>> made;
};

using Pairs = QList<cloud::TsValue>;

// An update as the service delivers it: the given keys in order, every other
// subscribed key after them with no values.
TelemetryUpdate update(std::initializer_list<std::pair<const char*, Pairs>> keys, int errorCode = 0,
                       std::optional<QString> errorMsg = std::nullopt)
{
    TelemetryUpdate out;
    for (const auto& [key, values] : keys)
        out.data.append({QString::fromUtf8(key), values});
    // Adds the subscribed keys that the caller left out, each with an empty value list. update({})
    // therefore still has six keys, which is the "nothing" row.
    for (const QString& key : client::PlatformWebsocket::subscriptionKeys()) {
        // Keeps a given key from being added twice, as the given ones stand in front already.
        const bool present = std::any_of(out.data.begin(), out.data.end(), [&](const auto& e) { return e.key == key; });
        if (!present)
            out.data.append({key, {}});
    }
    out.errorCode = errorCode;
    out.errorMsg = std::move(errorMsg);
    return out;
}

// A single timestamped value. Passing nullopt gives a point with no value, which
// displacement_without_value uses.
cloud::TsValue at(qint64 ts, std::optional<QString> value)
{
    return cloud::TsValue{ts, std::move(value)};
}

// A logged-in socket over the fakes with a recorder on its stream, not yet connected. A test calls
// connectOk first and then deliver, which has no subscription to emit on before that.
class PlatformWebsocketTest : public testing::Test {
protected:
    PlatformWebsocketTest() { login.setValue(true); }

    // Calling it again reconnects the same socket and adds a second subscription. The assertion
    // leaves this helper and not the test that called it.
    void connectOk()
    {
        support::await(socket.connect());
        ASSERT_TRUE(subscriptions.last());
    }

    // Emits on the newest subscription. The tests read the recorder straight afterwards, without
    // turning the event loop, so the socket has to pass an update on during the emit.
    void deliver(const TelemetryUpdate& u) { Q_EMIT subscriptions.last()->updated(u); }

    // The order matters: the socket refers to the login state and the subscriptions, and the
    // recorder to the socket's stream, so each is built after what it uses and destroyed before
    // it.
    client::SettableLoginState login;
    FakeSubscriptions subscriptions;
    client::PlatformWebsocket socket{QStringLiteral("dev-uuid-1"), subscriptions, login};
    StreamRecorder recorder{socket.messageStream()};
};

TEST_F(PlatformWebsocketTest, SubscribesTheDevicesSixKeysOnConnect)
{
    connectOk();
    EXPECT_EQ(subscriptions.uuids, QStringList{QStringLiteral("dev-uuid-1")});
    // List equality includes the order, so the keys must be asked for in just this sequence.
    EXPECT_EQ(subscriptions.lastKeys, QStringList({"displacement", "wyChildId", "wyParentId", "cruiseMeasureState",
                                                   "image", "Event"}));
    EXPECT_EQ(subscriptions.last()->subscribes, 1);
}

// The row with an empty id and no login shows the order of the checks: it is refused for the id,
// so that check comes before the login check.
TEST(PlatformWebsocketConnect, RefusesWithoutAnEntityOrALogin)
{
    struct Row {
        const char* uuid;
        bool loggedIn;
        const char* failure;
    };
    const Row rows[] = {
        {"", true, "PlatformWebsocket: deviceUuid is empty"},
        {"", false, "PlatformWebsocket: deviceUuid is empty"},
        {"dev-uuid-1", false, "PlatformWebsocket: not authenticated"},
    };
    for (const Row& row : rows) {
        // Everything is made anew for each row, so the subscriptions seen below belong to this
        // attempt.
        client::SettableLoginState login;
        login.setValue(row.loggedIn);
        FakeSubscriptions subscriptions;
        client::PlatformWebsocket socket(QString::fromUtf8(row.uuid), subscriptions, login);
        const auto failure = support::failureOf<client::LiveSocketError>(socket.connect());
        ASSERT_TRUE(failure) << row.failure;
        EXPECT_EQ(failure->text(), QString::fromUtf8(row.failure));
        // The refusal has to come before a subscription is requested, not after.
        EXPECT_TRUE(subscriptions.made.isEmpty());
    }
}

// An update and what must come of it. An empty message list has two meanings, told apart by
// unrecognised: the update was not understood, or it was understood and yields nothing, as with a
// displacement that has no target.
struct UpdateCase {
    const char* name;
    TelemetryUpdate update;
    QList<WebSocketMessage> messages;
    // Checked both ways: false demands that the unknown-message line is absent from the log.
    bool unrecognised = false;
    const char* logLine = nullptr;
};

Json displacementOf(const char* json)
{
    return Json::parse(json);
}

// Shared by the displacement rows. The expected messages hold these same fields, with targetId, ts
// and cameraId added from the update.
const QString kReading = QStringLiteral(R"({"sigmaX":0.1,"sigmaY":0.2,"x":1.5})");

// When a key has several values the last one counts: {} at 900 and the reading at 1000 give the
// reading with ts 1000, and idle at 5 followed by accuracyCalibration at 6 gives "4". The states
// map to initializing "0", measuring "1", idle "2", testing "3" and accuracyCalibration "4";
// paused maps to none. One update can give two messages, the status before the event. An error
// code without text, or a text with code 0, is still treated as data.
QList<UpdateCase> updateCases()
{
    return {
        {"displacement_with_target_and_camera",
         update({{"displacement", {at(900, QStringLiteral("{}")), at(1000, kReading)}},
                 {"wyChildId", {at(990, QStringLiteral("7"))}},
                 {"wyParentId", {at(990, QStringLiteral("1"))}}}),
         {client::DisplacementMessage{displacementOf(
             R"({"Displacements":[{"sigmaX":0.1,"sigmaY":0.2,"x":1.5,"targetId":"7","ts":1000,"cameraId":"1"}]})")}}},
        {"displacement_without_camera_takes_zero",
         update({{"displacement", {at(1000, kReading)}}, {"wyChildId", {at(990, QStringLiteral("7"))}}}),
         {client::DisplacementMessage{displacementOf(
             R"({"Displacements":[{"sigmaX":0.1,"sigmaY":0.2,"x":1.5,"targetId":"7","ts":1000,"cameraId":0}]})")}}},
        {"displacement_of_no_target_is_recognised",
         update({{"displacement", {at(1000, kReading)}}}), {}, false, "接收到未知标靶的数据"},
        {"displacement_not_json", update({{"displacement", {at(1000, QStringLiteral("{"))}}, {"wyChildId", {at(1, QStringLiteral("7"))}}}),
         {}, true},
        {"displacement_without_value", update({{"displacement", {at(1000, std::nullopt)}}, {"wyChildId", {at(1, QStringLiteral("7"))}}}),
         {}, true},
        {"status_measuring", update({{"cruiseMeasureState", {at(5, QStringLiteral("measuring"))}}}),
         {client::DeviceStatusMessage{"1"}}},
        {"status_accuracy_calibration", update({{"cruiseMeasureState", {at(5, QStringLiteral("idle")), at(6, QStringLiteral("accuracyCalibration"))}}}),
         {client::DeviceStatusMessage{"4"}}},
        {"status_paused_is_none", update({{"cruiseMeasureState", {at(5, QStringLiteral("paused"))}}}), {}, true},
        {"image", update({{"image", {at(5, QStringLiteral(R"({"base64":"QQ==","cameraId":1,"width":640,"height":480})"))}}}),
         {client::ImageDataMessage{"QQ==", 1}}},
        {"image_unreadable", update({{"image", {at(5, QStringLiteral(R"({"base64":"QQ==","width":"640"})"))}}}), {}, true},
        {"event", update({{"Event", {at(5, QStringLiteral(R"({"eventType":"RefPointCalcError","msg":"m","ts":4})"))}}}),
         {client::RefPointCalcErrorMessage{QStringLiteral("m"), 4}}},
        {"event_unknown", update({{"Event", {at(5, QStringLiteral(R"({"eventType":"Other","ts":4})"))}}}), {}, true},
        {"status_then_event",
         update({{"cruiseMeasureState", {at(5, QStringLiteral("testing"))}},
                 {"Event", {at(5, QStringLiteral(R"({"eventType":"TargetCalcRefPointResult","data":{"successfulTargets":[{"target_id":"2"}]}})"))}}}),
         {client::DeviceStatusMessage{"3"}, client::TargetCalcRefPointResultMessage{{QStringLiteral("2")}}}},
        {"error_code_zero_with_text_is_data",
         update({{"cruiseMeasureState", {at(5, QStringLiteral("idle"))}}}, 0, QStringLiteral("ignored")),
         {client::DeviceStatusMessage{"2"}}},
        {"error_code_without_text_is_data",
         update({{"cruiseMeasureState", {at(5, QStringLiteral("initializing"))}}}, 3), {client::DeviceStatusMessage{"0"}}},
        {"nothing", update({}), {}, true},
    };
}

// Takes the connected fixture and adds a row as parameter, so every update meets a new socket and
// an empty recorder.
class PlatformUpdateTest : public PlatformWebsocketTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(PlatformUpdateTest, MapsTheUpdate)
{
    const UpdateCase& row = GetParam();
    connectOk();
    // Started after connecting, so it holds just what the update itself writes.
    support::LogCapture log;
    deliver(row.update);

    // Must stop the test on a mismatch, because the loop below uses the row's indexes on the
    // recorder's list.
    ASSERT_EQ(recorder.kinds().size(), row.messages.size()) << recorder.kinds().join(u' ').toStdString();
    for (qsizetype i = 0; i < row.messages.size(); ++i)
        EXPECT_TRUE(recorder.messages[i] == row.messages[i]) << client::messageKindName(row.messages[i]).toStdString();
    // Holds for every row, so an update that cannot be read is logged but does not become an error
    // on the stream.
    EXPECT_TRUE(recorder.errors.isEmpty());
    EXPECT_EQ(log.texts().contains(QStringLiteral("PlatformWebsocket: 未知消息")), row.unrecognised) << log.joined().toStdString();
    if (row.logLine)
        EXPECT_TRUE(log.texts().contains(QString::fromUtf8(row.logLine))) << log.joined().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Updates, PlatformUpdateTest, testing::ValuesIn(updateCases()),
                         [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

TEST_F(PlatformWebsocketTest, AnErrorUpdateIsLoggedAndPutOnTheStream)
{
    connectOk();
    support::LogCapture log;
    // Code 7 and a text together make it an error. The idle status in the same update could be
    // read, yet it must not be delivered.
    deliver(update({{"cruiseMeasureState", {at(5, QStringLiteral("idle"))}}}, 7, QStringLiteral("no such device")));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("no such device")});
    EXPECT_TRUE(log.texts().contains(QStringLiteral("PlatformWebsocket error-errorCode: 7")));
    EXPECT_TRUE(log.texts().contains(QStringLiteral("PlatformWebsocket error-errorMsg: no such device")));
}

TEST_F(PlatformWebsocketTest, UnrecognisedUpdatesAreCountedPerConnection)
{
    // The other five keys are empty, so the value "not json" at ts 5 marks one log line per
    // delivered update.
    const TelemetryUpdate unreadable = update({{"image", {at(5, QStringLiteral("not json"))}}});
    // The log masks what follows "key:", a secret's name to it; the count and the
    // values stay.
    const auto lines = [](const support::LogCapture& log) {
        return log.texts().filter(QStringLiteral(",value:[TsValue{ts: 5, value: not json}]"));
    };
    connectOk();
    support::LogCapture log;
    deliver(unreadable);
    deliver(unreadable);
    ASSERT_EQ(lines(log).size(), 2);
    // The number is the count of unrecognised updates so far on this connection: 0 for the first,
    // 1 for the second.
    EXPECT_TRUE(lines(log)[0].startsWith(QStringLiteral("id:0,key:")));
    EXPECT_TRUE(lines(log)[1].startsWith(QStringLiteral("id:1,key:")));
    // One line per key of the update: the six subscribed ones.
    EXPECT_EQ(log.texts().filter(QRegularExpression(QStringLiteral("^id:0,key:.*,value:"))).size(), 6);

    // A new connection starts the count over, so the third update is logged as id:0 and not as
    // id:2.
    connectOk();
    support::LogCapture again;
    deliver(unreadable);
    ASSERT_EQ(lines(again).size(), 1);
    EXPECT_TRUE(lines(again)[0].startsWith(QStringLiteral("id:0,key:")));
}

// A failure reaches the stream as an error with its text unchanged. The stream closes on the
// subscription's own ended signal, which the test sends as a separate step.
TEST_F(PlatformWebsocketTest, AStreamFailureIsPassedOnAndItsEndEndsTheStream)
{
    connectOk();
    support::LogCapture log;
    Q_EMIT subscriptions.last()->failed(QStringLiteral("WebSocket connection closed"));
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("WebSocket connection closed")});
    EXPECT_TRUE(log.texts().contains(QStringLiteral("PlatformWebsocket error: WebSocket connection closed")));
    Q_EMIT subscriptions.last()->ended();
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_TRUE(socket.messageStream().isClosed());
}

TEST_F(PlatformWebsocketTest, ReconnectingUnsubscribesTheEarlierSubscriber)
{
    connectOk();
    // A guarded pointer, because the socket owns this subscription and may delete it once the
    // second connect replaces it.
    QPointer<FakeSubscription> first = subscriptions.last();
    connectOk();
    ASSERT_EQ(subscriptions.made.size(), 2);
    // The replaced subscription still exists here, which the test needs in order to emit on it
    // below.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->unsubscribes, 1);
    // An update from the replaced subscription must find no listener, or old data would mix with
    // that of the new connection.
    Q_EMIT first->updated(update({{"cruiseMeasureState", {at(5, QStringLiteral("idle"))}}}));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(recorder.ends, 0);  // the earlier subscriber's end is not this stream's
}

// The second dispose must neither unsubscribe again nor end the stream again. The late update and
// failure after it must leave no trace on the recorder.
TEST_F(PlatformWebsocketTest, DisposeIsIdempotentAndNothingArrivesAfterIt)
{
    connectOk();
    QPointer<FakeSubscription> subscriber = subscriptions.last();
    support::await(socket.dispose());
    support::await(socket.dispose());
    EXPECT_EQ(recorder.ends, 1);
    // Still alive after dispose, since its deletion is put off to the event loop; that is why it
    // can emit below.
    ASSERT_TRUE(subscriber);
    EXPECT_EQ(subscriber->unsubscribes, 1);
    Q_EMIT subscriber->updated(update({{"cruiseMeasureState", {at(5, QStringLiteral("idle"))}}}));
    Q_EMIT subscriber->failed(QStringLiteral("late"));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(recorder.errors.isEmpty());
    // Carries out the pending deletions, which no event loop would do here. Run earlier, it would
    // delete the subscription before the late signals were tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(subscriber);  // released with the connection
}

}  // namespace
