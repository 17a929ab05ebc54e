/*
 * Joins the real login service and HTTP transport to a fake cloud through shared network settings,
 * and gives tests helpers to log in, create subscribers and read the frames the server received.
 * Socket and HTTP traffic runs in real time over loopback, so tests wait for it, while time-outs
 * and delays run on the fake clock and pass when a test advances it. The usual order is to log in,
 * create a subscriber, attach a recorder, subscribe, then wait on what the server or the recorder
 * shows.
 */
#pragma once

// The cloud login state and its telemetry WebSocket against a FakeCloud on loopback,
// time from a fake clock; subscribers recorded as they hear things.

#include "base/net/http_transport.h"
#include "cloud/model/entity_id.h"
#include "cloud/secure_token_storage.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/service/telemetry_websocket_service.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace cloudws {

using client::Json;

// Everything one subscriber heard.
struct Heard {
    // Has to be attached before subscribe(), as signals emitted earlier are not replayed. The
    // lambdas hold `this`, so the object must stay where it was built.
    explicit Heard(cloud::TelemetrySubscriber& subscriber)
    {
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::dataReceived, &context,
                         [this](const cloud::SubscriptionUpdate& u) { data.append(u); });
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::connectionFailed, &context,
                         [this](const QString& e) { errors.append(e); });
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::reconnected, &context, [this] { ++reconnects; });
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::notificationsReceived, &context,
                         [this](const cloud::NotificationsUpdate& u) { notifications.append(u); });
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::notificationCountReceived, &context,
                         [this](const cloud::NotificationCountUpdate& u) { counts.append(u.totalUnreadCount); });
        QObject::connect(&subscriber, &cloud::TelemetrySubscriber::closed, &context, [this] { ++closes; });
    }

    // Receiver of the connections above: its destruction cuts them, so a subscriber may outlive
    // its recorder.
    QObject context;
    QList<cloud::SubscriptionUpdate> data;
    QStringList errors;
    QList<cloud::NotificationsUpdate> notifications;
    QList<qint64> counts;
    int reconnects = 0;
    int closes = 0;
};

class TelemetryFixture : public testing::Test {
protected:
    // Runs on the fake clock: a hanging handshake is given up once a test advances by this much.
    static constexpr int kOpenTimeoutMs = 1000;
    // Also the ping interval of an open socket: long, so that minutes of fake time
    // pass without asking the peer for pongs it has had no real time to send.
    static constexpr int kReplyTimeoutMs = 24 * 3600 * 1000;

    // The settings are filled before the service is built on them, and the service is made in the
    // body, when the members it refers to exist.
    TelemetryFixture()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = kReplyTimeoutMs;
        values.connectTimeoutMs = kOpenTimeoutMs;
        settings.set(values);
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
    }

    void login()
    {
        // Kept in `tokens`, so that tests can tell the login's token from a refreshed one.
        tokens = cloud.issueTokens();
        support::await(tb->loginFromToken(tokens.token, tokens.refreshToken));
        ASSERT_TRUE(tb->loggedIn());
    }

    [[nodiscard]] cloud::TelemetryWebsocketService& service() { return tb->client().getTelemetryService(); }

    [[nodiscard]] std::unique_ptr<cloud::TelemetrySubscriber> subscriber(const QString& uuid,
                                                                        const QStringList& keys = {"a", "b"})
    {
        // Only creates the subscriber; nothing is sent until the test calls subscribe().
        return cloud::TelemetrySubscriber::createEntityAttributesSubscription(
            QStringLiteral("LATEST_TELEMETRY"), cloud::DeviceId(uuid), keys, service());
    }

    [[nodiscard]] int frameCount() const { return static_cast<int>(cloud.ws().server().received().size()); }
    // Satisfied by more frames too, so a test that needs an exact number checks frameCount()
    // afterwards.
    [[nodiscard]] bool waitFrames(int count) { return support::waitUntil([&] { return frameCount() >= count; }); }
    // An index past the end yields a default Json, so wait for the frame before asserting that
    // something is absent from it.
    [[nodiscard]] Json frame(int index) const { return cloud.ws().frames().value(index); }

    // The ids of the commands of one frame, in order.
    [[nodiscard]] QList<int> idsOf(const Json& frame) const
    {
        // A command without an id shows as -1, a frame without "cmds" as an empty list.
        QList<int> out;
        for (const Json& cmd : frame.value("cmds", Json::array()))
            out << cmd.value("cmdId", -1);
        return out;
    }

    // A subscription update for id `id` carrying one point of each key.
    [[nodiscard]] static Json update(int id, std::initializer_list<const char*> keys, qint64 ts = 1000)
    {
        // update(1, {"a"}, 2000) gives "data":{"a":[[2000,"1.5"]]}: per key a list of points, each
        // a time and a value as text.
        Json data = Json::object();
        for (const char* key : keys)
            data[key] = Json::array({Json::array({ts, "1.5"})});
        Json out = Json::object();
        out["subscriptionId"] = id;
        out["errorCode"] = 0;
        out["errorMsg"] = nullptr;
        out["data"] = std::move(data);
        return out;
    }

    // Declared first because the transport, the cloud and the service refer to it, and so
    // destroyed after them.
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    // Mutable so that the const frame helpers can reach ws().
    mutable support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<client::TbClientService> tb;
    support::FakeCloud::TokenPair tokens;
};

}  // namespace cloudws
