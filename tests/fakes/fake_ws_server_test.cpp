#include "support/await.h"
#include "support/fake_ws_server.h"

#include <QWebSocket>

#include <gtest/gtest.h>

namespace {

TEST(FakeWsServerTest, RecordsAnswersPushesAndDrops)
{
    support::FakeWsServer server;
    server.onText([](const QString& text) -> std::optional<QString> {
        if (text == QStringLiteral("ping"))
            return QStringLiteral("pong");
        return std::nullopt;
    });

    QWebSocket client;
    QStringList got;
    bool closed = false;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& t) { got << t; });
    QObject::connect(&client, &QWebSocket::disconnected, [&] { closed = true; });
    client.open(server.url(QStringLiteral("/ws?token=abc")));
    ASSERT_TRUE(support::waitUntil([&] { return server.clientCount() == 1; }));
    EXPECT_EQ(server.openedUrls().front().path(), QStringLiteral("/ws"));
    EXPECT_EQ(server.openedUrls().front().query(), QStringLiteral("token=abc"));

    client.sendTextMessage(QStringLiteral("ping"));
    client.sendTextMessage(QStringLiteral("other"));
    ASSERT_TRUE(support::waitUntil([&] { return server.received().size() == 2 && got.size() == 1; }));
    EXPECT_EQ(got.front(), QStringLiteral("pong"));

    server.sendToAll(QStringLiteral(R"({"Telemetry":{}})"));
    ASSERT_TRUE(support::waitUntil([&] { return got.size() == 2; }));

    server.dropClients();
    EXPECT_TRUE(support::waitUntil([&] { return closed; }));
}

}  // namespace
