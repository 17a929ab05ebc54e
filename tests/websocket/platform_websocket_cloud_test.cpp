// The cloud live stream end to end: PlatformWebsocket over the cloud client's
// telemetry WebSocket against FakeCloud's "/api/ws", logged in through the cloud
// login state, time on a fake clock.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/service/telemetry_websocket_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/live/cloud_telemetry_subscriptions.h"
#include "instrument/live/platform_websocket.h"
#include "services/tb_client_service.h"
#include "stream_recorder.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;

// The socket subscribes under this id and the fake cloud files its points under it. The two must
// agree, or no point would reach the subscription.
constexpr const char* kDevice = "0f0e0d0c-0000-4000-8000-0000000000d1";

// Joins the real cloud client to FakeCloud. A point goes from the fake cloud over its WebSocket to
// the subscription, then to PlatformWebsocket, and ends in the recorder. The constructor logs in
// but does not connect, so each test calls connect() itself and can place points before that.
class PlatformWebsocketCloud : public testing::Test {
protected:
    PlatformWebsocketCloud()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        // Must come before the login, whose request goes to the fake cloud's address.
        settings.set(values);
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
        const auto pair = cloud.issueTokens();
        // Waits for the login to finish, since connect() is refused while the login state is not
        // authenticated.
        support::await(tb->loginFromToken(pair.token, pair.refreshToken));
        subscriptions = std::make_unique<client::CloudTelemetrySubscriptions>(tb->client());
        socket = std::make_unique<client::PlatformWebsocket>(QString::fromLatin1(kDevice), *subscriptions, *tb);
        // Attached before any connect, so the first answer to the subscription is recorded too.
        recorder = std::make_unique<websocket_test::StreamRecorder>(socket->messageStream());
    }

    ~PlatformWebsocketCloud() override
    {
        // Taken down from the listener inwards: the recorder listens to a stream that belongs to
        // the socket, so it goes first.
        recorder.reset();
        socket.reset();
        // The subscription it let go is deleted later: before the cloud client goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Stores a point in the fake cloud. Placed before connect(), it arrives with the answer to the
    // subscription, whereas pushTelemetry reaches a subscription that is already open.
    void point(const char* key, qint64 ts, Json value)
    {
        cloud.addPoint(QStringLiteral("DEVICE"), QString::fromLatin1(kDevice), QString::fromLatin1(key), ts,
                       std::move(value));
    }

    // Declared first because the transport, the fake cloud and the login service take it by
    // reference. Members are destroyed in reverse order, so it outlives them all.
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    // These pointers follow everything they refer to. subscriptions uses the client inside tb, so
    // it has to be declared after tb to be destroyed before it.
    std::unique_ptr<client::TbClientService> tb;
    std::unique_ptr<client::CloudTelemetrySubscriptions> subscriptions;
    std::unique_ptr<client::PlatformWebsocket> socket;
    std::unique_ptr<websocket_test::StreamRecorder> recorder;
};

TEST_F(PlatformWebsocketCloud, LiveDataErrorsAndDisposeOverTheCloudSocket)
{
    // The three points become one reading: targetId "7" comes from wyChildId, cameraId "2" from
    // wyParentId, and ts 1000 from the displacement itself, not the 990 of the other two.
    point("displacement", 1000, Json::parse(R"({"x":1.5,"y":-0.5})"));
    point("wyChildId", 990, Json("7"));
    point("wyParentId", 990, Json("2"));
    support::await(socket->connect());

    // The answer to the subscription carries the latest points.
    ASSERT_TRUE(support::waitUntil([&] { return recorder->messages.size() == 1; }));
    ASSERT_EQ(cloud.ws().subscriptions().size(), 1);
    EXPECT_EQ(cloud.ws().subscriptions()[0].keys, client::PlatformWebsocket::subscriptionKeys());
    EXPECT_EQ(cloud.ws().subscriptions()[0].entityType, QStringLiteral("DEVICE"));
    // Gives null for another kind of message, so the assertion below stops the test before the
    // dereference.
    const auto* displacement = std::get_if<client::DisplacementMessage>(&recorder->messages[0]);
    ASSERT_TRUE(displacement);
    EXPECT_EQ(displacement->telemetry,
              Json::parse(R"({"Displacements":[{"x":1.5,"y":-0.5,"targetId":"7","ts":1000,"cameraId":"2"}]})"));

    cloud.ws().pushTelemetry(QStringLiteral("DEVICE"), QString::fromLatin1(kDevice),
                             QStringLiteral("cruiseMeasureState"), 2000, Json("measuring"));
    ASSERT_TRUE(support::waitUntil([&] { return recorder->messages.size() == 2; }));
    // The state "measuring" is mapped to status "1".
    EXPECT_EQ(std::get<client::DeviceStatusMessage>(recorder->messages[1]).wyDeviceStatus, QStringLiteral("1"));

    // A lost connection is one error on the stream; the subscription comes back.
    cloud.ws().server().dropClients();
    ASSERT_TRUE(support::waitUntil([&] { return recorder->errors.size() == 1; }));
    EXPECT_EQ(recorder->errors[0], QStringLiteral("WebSocket connection closed"));
    // The reconnect delay runs on the fake clock. Moving it before the drop was noticed would
    // spend the time with no reconnect pending.
    clock.advance(cloud::TelemetryWebsocketService::kReconnectDelayMs);
    // Subscribed again, the latest points arrive once more: the reading and the status.
    ASSERT_TRUE(support::waitUntil([&] { return recorder->messages.size() == 4; }));
    const QStringList kinds = recorder->kinds();
    // Messages 2 and 3 must repeat the kinds of messages 0 and 1 in the same order; their contents
    // are not compared.
    EXPECT_EQ(kinds.mid(2), kinds.mid(0, 2));
    EXPECT_EQ(recorder->errors.size(), 1);

    support::await(socket->dispose());
    EXPECT_EQ(recorder->ends, 1);
    // The unsubscribe travels over the socket, so the server learns of it some time after
    // dispose() has finished.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().isEmpty(); }));
    cloud.ws().pushTelemetry(QStringLiteral("DEVICE"), QString::fromLatin1(kDevice),
                             QStringLiteral("cruiseMeasureState"), 3000, Json("idle"));
    // Gives a late message the chance to arrive; without it the unchanged count of 4 would prove
    // nothing.
    support::processEvents(5);
    EXPECT_EQ(recorder->messages.size(), 4);
    support::await(socket->dispose());
    EXPECT_EQ(recorder->ends, 1);
}

TEST_F(PlatformWebsocketCloud, LogoutEndsTheCloudStreamWithoutErrors)
{
    support::await(socket->connect());
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    // Not awaited yet: the logout waits for a delay on the fake clock, so awaiting it before the
    // next line would never finish.
    auto logout = tb->logout();
    clock.advance(cloud::kLogoutDelayMs);
    support::await(std::move(logout));
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().clientCount() == 0; }));
    // Lets time pass in which a reconnect could fire. The single opened URL below shows that none
    // did.
    clock.advance(10000);
    support::processEvents();
    EXPECT_TRUE(recorder->errors.isEmpty());
    EXPECT_EQ(cloud.ws().openedUrls().size(), 1);
}

}  // namespace
