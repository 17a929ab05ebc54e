// The instrument's live stream against the fake instrument's "/ws": opening, the id
// check, frames of every kind, unreadable frames, the peer's close, the size cap and
// dispose.

#include "base/net/transport_error.h"
#include "instrument/live/device_websocket.h"
#include "instrument/live/live_socket_error.h"
#include "model/device.h"
#include "stream_recorder.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/test_services.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;
using websocket_test::StreamRecorder;

// Points a DeviceWebsocket at a fake instrument and records what its stream delivers. A connect
// has two stages: the socket opens at "/ws", then a GET of "/api/attribute" must report the saved
// device id. Frames that come in between are held back until the id is known to match. The tests
// stop the connect at either stage by hanging the handshake or holding the HTTP reply.
class DeviceWebsocketTest : public testing::Test {
protected:
    DeviceWebsocketTest()
    {
        client::Device row;
        row.deviceId = QStringLiteral("WY0001");
        row.name = QStringLiteral("Bridge");
        row.ipAddress = QStringLiteral("127.0.0.1");
        // The fake's port is known only at run time; members are built before the constructor's
        // body, so it can be read here.
        row.port = instrument.port();
        socket = std::make_unique<client::DeviceWebsocket>(
            row, services->transport(), services->network(), services.clock,
            [this](const QString& error) { unreadable.append(error); });
        recorder = std::make_unique<StreamRecorder>(socket->messageStream());
    }

    // For tests that start from a finished connect; it also waits until the fake counts exactly
    // one client.
    void connectOk()
    {
        support::await(socket->connect());
        ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));
    }

    // The order matters, as destruction runs backwards: the recorder goes before the socket whose
    // stream it listens to, and the socket before the error list its callback appends to, the
    // instrument and the services.
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001")};
    QStringList unreadable;
    std::unique_ptr<client::DeviceWebsocket> socket;
    std::unique_ptr<StreamRecorder> recorder;
};

TEST_F(DeviceWebsocketTest, OpensTheSavedAddressAndDeliversEveryKindOfFrame)
{
    connectOk();
    ASSERT_EQ(instrument.ws().openedUrls().size(), 1);
    EXPECT_EQ(instrument.ws().openedUrls().first().path(), QStringLiteral("/ws"));
    EXPECT_EQ(socket->url(), QStringLiteral("ws://127.0.0.1:%1/ws").arg(instrument.port()));

    auto& ws = instrument.ws();
    ws.pushStatus(QStringLiteral("1"));
    ws.pushMotorAngles(10.5, -3);
    ws.pushTargets(Json::array({{{"targetId", "1"}, {"name", "T1"}}}));
    ws.pushImage(1, QStringLiteral("QUJD"), 1700000000000);
    ws.pushDisplacements(Json::array({{{"targetId", "1"}, {"ts", 5}, {"sigmaX", 0.1}, {"sigmaY", 0.2}}}));
    ws.pushEnvStatus({{"ts", 5}, {"temperature", 20.5}});
    ws.pushResourceStatus(10, 20, 30, 12);
    ws.pushEvent(QStringLiteral("FactoryCalibration"), {{"camera", 1}, {"status", true}}, 77);
    // An unknown top-level key is no error: it arrives as UnknownMessage, while an unknown event
    // type is reported as unreadable.
    ws.push({{"Other", 1}});
    ASSERT_TRUE(support::waitUntil([&] { return recorder->messages.size() == 9; })) << recorder->kinds().join(u' ').toStdString();

    // Compares the whole list, so the frames must also arrive in the order they were pushed.
    EXPECT_EQ(recorder->kinds(),
              QStringList({"DeviceStatusMessage", "MotorAngleMessage", "TargetsUpdateMessage", "ImageDataMessage",
                           "DisplacementMessage", "EnvironmentalMessage", "ResourceStatusMessage",
                           "FactoryCalibrationMessage", "UnknownMessage"}));
    EXPECT_TRUE(recorder->messages[3] == client::WebSocketMessage(client::ImageDataMessage{"QUJD", 1}));
    EXPECT_TRUE(recorder->messages[7] == client::WebSocketMessage(client::FactoryCalibrationMessage{1, true, 77}));
    EXPECT_TRUE(unreadable.isEmpty());
}

TEST_F(DeviceWebsocketTest, AnUnreadableFrameIsReportedAndTheConnectionLivesOn)
{
    connectOk();
    auto& ws = instrument.ws();
    ws.pushText(QStringLiteral("not json"));
    // Valid JSON, but an array at the top, which is as unreadable as text that is no JSON at all.
    ws.pushText(QStringLiteral("[1]"));
    ws.pushBinary(QByteArrayLiteral("\x01\x02"));
    // Well-formed JSON with a known shape can still be refused: here wyDeviceStatus is a number.
    ws.push({{"Attributes", {{"wyDeviceStatus", 1}}}});
    ws.push({{"Event", {{"eventType", "Nope"}, {"ts", 1}}}});
    ws.pushStatus(QStringLiteral("3"));
    // The good frame was sent last, and a connection keeps its frames in order, so its arrival
    // means the five before it have been dealt with.
    ASSERT_TRUE(support::waitUntil([&] { return !recorder->messages.isEmpty(); }));

    EXPECT_EQ(unreadable.size(), 5) << unreadable.join(u'\n').toStdString();
    // The fifth report, for the unknown event type. value() gives an empty string when there are
    // fewer entries, so a wrong count fails the test without an out-of-range access.
    EXPECT_EQ(unreadable.value(4), QStringLiteral("未知 Event 类型: {Event: {eventType: Nope, ts: 1}}"));
    ASSERT_EQ(recorder->messages.size(), 1);
    EXPECT_TRUE(recorder->messages[0] == client::WebSocketMessage(client::DeviceStatusMessage{"3"}));
    EXPECT_EQ(recorder->ends, 0);
    EXPECT_EQ(ws.clientCount(), 1);
}

TEST_F(DeviceWebsocketTest, AHandshakeThatNeverCompletesTimesOutWithTheUrl)
{
    instrument.ws().hangHandshakes();
    auto connecting = socket->connect();
    // The clock is moved only when the server really holds the handshake, so the connect is known
    // to be waiting for it.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().server().hungHandshakes() == 1; }));
    // The two steps add up to exactly kOpenTimeoutMs, the moment at which the connect must give
    // up.
    services.clock.advance(client::DeviceWebsocket::kOpenTimeoutMs - 1);
    services.clock.advance(1);
    const auto failure = support::failureOf<client::LiveSocketError>(std::move(connecting));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("WebSocket连接超时: ws://127.0.0.1:%1/ws").arg(instrument.port()));
    // The id is asked for only after the socket has opened, so a failed opening sends no attribute
    // request.
    EXPECT_TRUE(instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty());
}

TEST_F(DeviceWebsocketTest, AnUpgradeTheInstrumentRefusesFailsTheConnect)
{
    // Answers the upgrade with raw HTTP and hangs up, so no websocket ever exists on this
    // connection.
    instrument.http().routeUpgrade(QStringLiteral("/ws"), [](QTcpSocket* tcp) {
        tcp->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        tcp->disconnectFromHost();
    });
    const auto failure = support::failureOf<client::LiveSocketError>(socket->connect());
    ASSERT_TRUE(failure);
    // Only the start of the text is fixed, the URL and a colon; the reason after it is left open.
    EXPECT_TRUE(failure->text().startsWith(socket->url() + QStringLiteral(": "))) << failure->text().toStdString();
    EXPECT_TRUE(instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty());
}

struct IdCase {
    const char* name;
    // The empty case removes deviceId from the reply, which has its own failure text, apart from
    // that for a different id.
    std::optional<const char*> reportedId;  // none: the reply names no id
    const char* failure;
};

class DeviceWebsocketIdTest : public DeviceWebsocketTest, public testing::WithParamInterface<IdCase> {};

// Frames the other end sends while its id is checked never reach the stream.
TEST_P(DeviceWebsocketIdTest, AnotherOrNoIdClosesTheSocketAndSubscribesNothing)
{
    const IdCase& row = GetParam();
    if (row.reportedId)
        instrument.setDeviceId(QString::fromUtf8(*row.reportedId));
    else
        instrument.clientAttributes.erase("deviceId");
    // held() keeps the reply back until releaseHeld(), which opens a window in which frames arrive
    // with the id still unchecked.
    instrument.onHttp("GET", QStringLiteral("/api/attribute"),
                      instrument.ok({{"client", instrument.clientAttributes}}).held());
    auto connecting = socket->connect();
    // The request goes out only after the socket is open, so from here on a pushed frame has a
    // client to go to.
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty(); }));
    instrument.ws().pushStatus(QStringLiteral("1"));
    // Lets the frame reach the client before the reply does; otherwise the test would not cover a
    // frame that was held back.
    support::processEvents();
    instrument.http().releaseHeld();

    const auto failure = support::failureOf<client::LiveSocketError>(std::move(connecting));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QString::fromUtf8(row.failure));
    // On a wrong or absent id the connect closes the socket itself, without a dispose().
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));
    instrument.ws().pushStatus(QStringLiteral("2"));
    support::processEvents();
    EXPECT_TRUE(recorder->messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ids, DeviceWebsocketIdTest,
    testing::Values(IdCase{"absent", std::nullopt, "验证设备id失败,为避免损坏数据,断开连接"},
                    IdCase{"other", "WY0002",
                           "设备id对不上,为避免损坏数据,断开连接,期望的设备id: WY0001,实际连接的设备id: WY0002"}),
    [](const testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceWebsocketTest, FramesSentDuringTheIdCheckArriveOnceTheIdMatches)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"),
                      instrument.ok({{"client", instrument.clientAttributes}}).held());
    auto connecting = socket->connect();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty(); }));
    instrument.ws().pushStatus(QStringLiteral("4"));
    support::processEvents();
    EXPECT_TRUE(recorder->messages.isEmpty());

    instrument.http().releaseHeld();
    support::await(std::move(connecting));
    // Checked with no further wait: the held frame has been delivered by the time the connect is
    // done.
    ASSERT_EQ(recorder->messages.size(), 1);
    EXPECT_TRUE(recorder->messages[0] == client::WebSocketMessage(client::DeviceStatusMessage{"4"}));
}

// Frames past the cap that came during the check are dropped; the peer's close is
// not, or the stream would never end.
TEST_F(DeviceWebsocketTest, DuringTheIdCheckFramesPastTheCapGoButTheCloseIsKept)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"),
                      instrument.ok({{"client", instrument.clientAttributes}}).held());
    auto connecting = socket->connect();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty(); }));
    // Six more than are kept, so the final count shows that the surplus was dropped and not
    // delivered late.
    const int sent = client::DeviceWebsocket::kMaxPendingEvents + 6;
    for (int i = 0; i < sent; ++i)
        instrument.ws().pushStatus(QString::number(i % 5));
    instrument.ws().close();
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));
    // Gives the client real time to receive the frames and the close, so that the 0 below means
    // the end was held back and not that it had yet to arrive.
    support::spinFor(100);
    EXPECT_EQ(recorder->ends, 0);

    instrument.http().releaseHeld();
    support::await(std::move(connecting));
    // Delivery follows the successful check: first the kept frames, up to the cap, and the end
    // exactly once.
    EXPECT_EQ(recorder->messages.size(), client::DeviceWebsocket::kMaxPendingEvents);
    EXPECT_EQ(recorder->ends, 1);
}

TEST_F(DeviceWebsocketTest, AnIdCheckWithoutAnswerEndsAtItsLimit)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), support::FakeResponse::hang());
    auto connecting = socket->connect();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty(); }));
    // The check has a limit of its own, apart from the one for opening. One millisecond short of
    // it the connect must still be pending.
    services.clock.advance(client::DeviceWebsocket::kIdentityConnectTimeoutMs - 1);
    support::processEvents();
    EXPECT_FALSE(connecting.isReady());
    services.clock.advance(1);
    // A check that gets no usable answer fails with a TransportError, while a reply with the wrong
    // id gives a LiveSocketError.
    const auto failure = support::failureOf<client::TransportError>(std::move(connecting));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), client::TransportError::Kind::timeout);
}

TEST_F(DeviceWebsocketTest, AFailedIdCheckFailsWithTheTransportErrorAndLeavesTheSocketToDispose)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), support::FakeResponse::text("busy", 503));
    EXPECT_TRUE(support::failureOf<client::TransportError>(socket->connect()));
    // Unlike after a wrong id, the socket is still open when the connect has failed. The owner
    // must call dispose() to close it and end the stream.
    EXPECT_EQ(instrument.ws().clientCount(), 1);
    support::await(socket->dispose());
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));
    EXPECT_EQ(recorder->ends, 1);
}

TEST_F(DeviceWebsocketTest, ThePeersCloseEndsTheStream)
{
    connectOk();
    instrument.ws().close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("rebooting"));
    ASSERT_TRUE(support::waitUntil([&] { return recorder->ends == 1; }));
    EXPECT_TRUE(socket->messageStream().isClosed());
}

TEST_F(DeviceWebsocketTest, AMessagePastTheCapEndsTheConnectionNotTheApp)
{
    connectOk();
    // One byte over the limit, the smallest message that must be refused.
    instrument.ws().server().sendOversizedToAll(client::DeviceWebsocket::kMaxIncomingMessageBytes + 1);
    ASSERT_TRUE(support::waitUntil([&] { return recorder->ends == 1; }, 20000));
    EXPECT_TRUE(recorder->messages.isEmpty());
}

TEST_F(DeviceWebsocketTest, DisposeClosesTheStreamOnceAndNothingArrivesAfter)
{
    connectOk();
    support::await(socket->dispose());
    // A second dispose() must also finish, and must not end the stream again.
    support::await(socket->dispose());
    EXPECT_EQ(recorder->ends, 1);
    EXPECT_TRUE(socket->messageStream().isClosed());
    // Waits until the fake has no client left, so the push that follows has nobody to go to.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));
    instrument.ws().pushStatus(QStringLiteral("1"));
    support::processEvents();
    EXPECT_TRUE(recorder->messages.isEmpty());
}

TEST_F(DeviceWebsocketTest, AConnectWhileConnectedDropsTheEarlierSocket)
{
    connectOk();
    // Connects again without a dispose() in between. Two opened URLs with one remaining client
    // show that the new socket replaced the old one.
    support::await(socket->connect());
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));
    EXPECT_EQ(instrument.ws().openedUrls().size(), 2);
    instrument.ws().pushStatus(QStringLiteral("0"));
    ASSERT_TRUE(support::waitUntil([&] { return !recorder->messages.isEmpty(); }));
    support::processEvents();
    // A second copy would mean that the earlier socket still fed the stream.
    EXPECT_EQ(recorder->messages.size(), 1);
    // Dropping the earlier socket is not the end of the stream; the recorder goes on listening
    // across the reconnect.
    EXPECT_EQ(recorder->ends, 0);
}

TEST_F(DeviceWebsocketTest, DisposedDuringTheIdCheckTheConnectEndsQuietlyAndNothingArrives)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"),
                      instrument.ok({{"client", instrument.clientAttributes}}).held());
    auto connecting = socket->connect();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.http().requestsTo(QStringLiteral("/api/attribute")).isEmpty(); }));
    instrument.ws().pushStatus(QStringLiteral("1"));
    support::await(socket->dispose());
    // The reply comes after the dispose, so the waiting connect must not carry on with it and hand
    // out the held frame.
    instrument.http().releaseHeld();
    // Cancelled is a type of its own, so a caller can tell its own dispose from a real failure.
    EXPECT_TRUE(support::failureOf<client::Cancelled>(std::move(connecting)));
    support::processEvents();
    EXPECT_TRUE(recorder->messages.isEmpty());
    EXPECT_EQ(recorder->ends, 1);
}

TEST_F(DeviceWebsocketTest, DestroyedWhileConnectingItEndsQuietly)
{
    instrument.ws().hangHandshakes();
    auto connecting = socket->connect();
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().server().hungHandshakes() == 1; }));
    // The recorder listens to the socket's stream, so it goes first.
    recorder.reset();
    // Destroyed with no dispose() before it. The pending connect outlives the socket and must
    // still be settled, here with Cancelled, or whoever waits for it would wait for good.
    socket.reset();
    EXPECT_TRUE(support::failureOf<client::Cancelled>(std::move(connecting)));
}

}  // namespace
