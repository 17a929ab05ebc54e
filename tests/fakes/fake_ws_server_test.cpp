/*
 * Checks the fake WebSocket server against a real QWebSocket client over loopback, first its
 * normal traffic and then the faults it can be told to produce. Client records what its socket's
 * signals deliver, and the tests compare that record with the server's own counters and lists.
 * Signals arrive through the Qt event loop, so expected events are awaited with waitUntil, while
 * an event that must not come is given 300 ms to show up. Text handlers and the handshake, delay
 * and ping faults are set before the client connects.
 */
#include "support/await.h"
#include "support/fake_ws_server.h"

#include <QElapsedTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace {

using support::FakeWsServer;
using support::waitUntil;

// A client on loopback with what it saw.
struct Client {
    QWebSocket socket;
    QStringList got;
    QStringList pongs;
    bool closed = false;

    // The lambdas capture this, so a Client has to stay at one address while its socket can still
    // emit.
    Client()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { got << t; });
        QObject::connect(&socket, &QWebSocket::pong, [this](quint64, const QByteArray& payload) {
            pongs << QString::fromUtf8(payload);
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    }

    [[nodiscard]] bool open(const QUrl& url)
    {
        socket.open(url);
        // QWebSocket::open only starts the handshake; the wait lets it finish, and the result is
        // false when the time runs out first.
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
};

TEST(FakeWsServerTest, RecordsAnswersPushesAndDrops)
{
    FakeWsServer server;
    server.onText([](const QString& text) -> std::optional<QString> {
        if (text == QStringLiteral("ping"))
            return QStringLiteral("pong");
        // No value means the text is recorded but gets no answer, as "other" does below.
        return std::nullopt;
    });

    Client client;
    // Open on both ends: a text sent before the client's side is open is dropped.
    ASSERT_TRUE(client.open(server.url(QStringLiteral("/ws?token=abc"))));
    // The server counts its client separately from the client's own state, and front() below needs
    // an opened URL to be there.
    ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 1; }));
    EXPECT_EQ(server.openedUrls().front().path(), QStringLiteral("/ws"));
    EXPECT_EQ(server.openedUrls().front().query(), QStringLiteral("token=abc"));

    client.socket.sendTextMessage(QStringLiteral("ping"));
    client.socket.sendTextMessage(QStringLiteral("other"));
    // Two texts received but one answer: "ping" gave "pong", "other" gave nothing.
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 2 && client.got.size() == 1; }));
    EXPECT_EQ(client.got.front(), QStringLiteral("pong"));

    server.sendToAll(QStringLiteral(R"({"Telemetry":{}})"));
    ASSERT_TRUE(waitUntil([&] { return client.got.size() == 2; }));

    server.dropClients();
    EXPECT_TRUE(waitUntil([&] { return client.closed; }));
}

TEST(FakeWsServerFaults, HandshakeThatNeverCompletes)
{
    FakeWsServer server;
    server.hangHandshakes();
    Client client;
    client.socket.open(server.url(QStringLiteral("/ws")));
    ASSERT_TRUE(waitUntil([&] { return server.hungHandshakes() == 1; })) << "the TCP connection is accepted";
    // Here the wait is meant to run out, so this line takes the full 300 ms when the test passes.
    EXPECT_FALSE(waitUntil([&] { return client.socket.state() == QAbstractSocket::ConnectedState; }, 300));
    EXPECT_EQ(client.socket.state(), QAbstractSocket::ConnectingState) << "the upgrade is still awaited";
    EXPECT_EQ(server.clientCount(), 0);
}

TEST(FakeWsServerFaults, OversizedMessageEndsACappedClient)
{
    FakeWsServer server;
    Client client;
    // The cap has to be below the 4096 sent later; the client then closes the connection itself
    // and delivers no text, so got stays empty.
    client.socket.setMaxAllowedIncomingMessageSize(1024);
    ASSERT_TRUE(client.open(server.url()));
    server.sendOversizedToAll(4096);
    ASSERT_TRUE(waitUntil([&] { return client.closed; }));
    EXPECT_EQ(client.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_TRUE(client.got.isEmpty());
}

TEST(FakeWsServerFaults, DelayedReplies)
{
    FakeWsServer server;
    server.onText([](const QString& text) -> std::optional<QString> { return text; });
    server.setReplyDelay(200);
    Client client;
    ASSERT_TRUE(client.open(server.url()));
    QElapsedTimer clock;
    // Started before the send, so the measured time covers the whole 200 ms delay.
    clock.start();
    client.socket.sendTextMessage(QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 1; }));
    EXPECT_TRUE(client.got.isEmpty()) << "received, not yet answered";
    ASSERT_TRUE(waitUntil([&] { return client.got.size() == 1; }));
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_EQ(client.got.front(), QStringLiteral("a"));
}

TEST(FakeWsServerFaults, CloseWithACodeAndReason)
{
    FakeWsServer server;
    Client client;
    ASSERT_TRUE(client.open(server.url()));
    server.closeAll(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("token expired"));
    ASSERT_TRUE(waitUntil([&] { return client.closed; }));
    EXPECT_EQ(client.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(client.socket.closeReason(), QStringLiteral("token expired"));
}

TEST(FakeWsServerFaults, PingIgnored)
{
    // Without the fault a ping is answered, so the client below would see a pong.
    FakeWsServer answering;
    Client control;
    ASSERT_TRUE(control.open(answering.url()));
    control.socket.ping("p");
    ASSERT_TRUE(waitUntil([&] { return control.pongs == QStringList{QStringLiteral("p")}; }));

    FakeWsServer server;
    server.ignorePings();
    server.onText([](const QString& text) -> std::optional<QString> { return text; });
    Client client;
    ASSERT_TRUE(client.open(server.url(QStringLiteral("/ws"))));
    EXPECT_EQ(server.openedUrls().front().path(), QStringLiteral("/ws"));
    client.socket.ping("p");
    client.socket.sendTextMessage(QStringLiteral("anyone?"));
    // Without this the empty lists below could just mean that nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return server.ignoredBytes() > 0; })) << "the frames reached the server";
    EXPECT_FALSE(waitUntil([&] { return !client.pongs.isEmpty() || !client.got.isEmpty(); }, 300));
    EXPECT_EQ(client.socket.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
