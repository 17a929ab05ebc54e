#pragma once

// The connection holder of one saved instrument against a fake instrument on
// loopback, a fake cloud that relays to it, a scripted telemetry subscription and a
// fake connectivity monitor, on a fake clock. The knobs set what each side does;
// beat() runs the next timer tick's check to its end.

#include "base/app_paths.h"
#include "cloud/thingsboard_client.h"
#include "instrument/live/telemetry_subscription.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/tb_client_service.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/test_services.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace heartbeat_test {

using client::Json;
using client::WebSocketPhase;
using client::WebsocketConnectStatus;

class FakeSubscription final : public client::TelemetrySubscription {
public:
    void subscribe() override { subscribed = true; }
    void unsubscribe() override
    {
        subscribed = false;
        Q_EMIT ended();
    }
    bool subscribed = false;
};

class FakeTelemetry final : public client::TelemetrySubscriptions {
public:
    std::unique_ptr<client::TelemetrySubscription> latestTelemetry(const QString& deviceUuid,
                                                                   const QStringList&) override
    {
        uuids << deviceUuid;
        auto subscription = std::make_unique<FakeSubscription>();
        made << subscription.get();
        return subscription;
    }

    // Subscribed and not yet given back.
    [[nodiscard]] int live() const
    {
        int count = 0;
        for (const auto& s : made)
            count += s && s->subscribed ? 1 : 0;
        return count;
    }
    [[nodiscard]] FakeSubscription* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QStringList uuids;
    QList<QPointer<FakeSubscription>> made;
};

// What the instrument at the saved address does.
enum class Local {
    up,     // answers with the saved id
    other,  // another instrument answers there
    mute,   // its RPC fails (connection dropped), its live stream stays
    down,   // its RPC fails and its live stream is dropped
    hung,   // its RPC never answers
};

// What the cloud relay does with the instrument's calls.
enum class Relay { up, down };

inline const char* kDeviceId = "WY0001";

class HeartbeatFixture : public testing::Test {
protected:
    HeartbeatFixture()
    {
        client::NetworkSettings values = support::loopbackNetworkSettings();
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        services->network().set(values);
        cloudId = support::fake_cloud::idOf(cloud.putDevice(Json{{"name", kDeviceId}, {"type", "wy"}}));
        cloud.relayTo(cloudId, [this](const Json& request) { return relayAnswer(request); });
        instrument.onRpc(QStringLiteral("getAttribute"), [this](const support::RpcCall&) { return localAnswer(); });
    }

    ~HeartbeatFixture() override
    {
        bloc.reset();
        device.reset();
        // Attribute caching started without waiting ends before the file goes.
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    // The saved row at the fake instrument's address, with or without its cloud id.
    void saveRow(bool withCloudId, std::optional<qint64> port = std::nullopt)
    {
        client::WyDeviceRepository::SaveOptions options;
        options.ipAddress = QStringLiteral("127.0.0.1");
        options.port = port.value_or(instrument.port());
        const std::optional<QString> entity = withCloudId ? std::optional<QString>(cloudId) : std::nullopt;
        support::await(repository.saveDevice(kDeviceId, entity, QStringLiteral("pier"), true, true, options));
    }

    void logIn()
    {
        const auto pair = cloud.issueTokens();
        support::await(services->tbClient().client().setUserFromJwtToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(support::waitUntil([&] { return services->tbClient().loggedIn(); }));
    }

    // The holder as the home screen makes it; its first check runs to its end.
    void open(qint64 port = 0)
    {
        device = std::make_unique<client::WyDeviceBloc>(kDeviceId, QStringLiteral("127.0.0.1"), repository, api());
        client::WebSocketBloc::Links links{api(),
                                           services->tbClient(),
                                           services->tbClient(),
                                           services->cloud(),
                                           telemetry,
                                           repository,
                                           &services.monitor,
                                           services->transport(),
                                           services->network(),
                                           services.clock};
        bloc = std::make_unique<client::WebSocketBloc>(*device, QStringLiteral("127.0.0.1"),
                                                       port ? port : instrument.port(), links);
        QObject::connect(bloc.get(), &client::WebSocketBloc::stateChanged,
                         [this](const client::WebSocketState& s) { phases << s.phase; });
        settle();
    }

    // Until no check runs and the live connection is where the last step left it.
    void settle()
    {
        ASSERT_TRUE(support::waitUntil([&] { return !bloc->isChecking(); })) << "the check did not end";
        support::processEvents();
    }

    // The next timer tick and its check.
    void beat()
    {
        services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
        settle();
    }

    void setLocal(Local next)
    {
        const bool dropStream = next == Local::down && local != Local::down;
        local = next;
        if (dropStream && bloc && bloc->getStatus() == WebsocketConnectStatus::device) {
            instrument.ws().drop();
            ASSERT_TRUE(support::waitUntil([&] { return bloc->getStatus() != WebsocketConnectStatus::device; }));
        }
    }

    [[nodiscard]] support::FakeResponse localAnswer() const
    {
        switch (local) {
        case Local::up:
            return instrument.ok(Json{{"client", instrument.clientAttributes}, {"shared", instrument.sharedAttributes}});
        case Local::other: {
            Json other = instrument.clientAttributes;
            other["deviceId"] = "WY0999";
            return instrument.ok(Json{{"client", other}, {"shared", instrument.sharedAttributes}});
        }
        case Local::mute:
        case Local::down:
            return support::FakeResponse::drop();
        case Local::hung:
            return support::FakeResponse::hang();
        }
        return support::FakeResponse::drop();
    }

    [[nodiscard]] support::FakeResponse relayAnswer(const Json&) const
    {
        if (relay == Relay::down)
            return support::FakeCloud::emptyGatewayTimeout();
        return instrument.ok(Json{{"client", instrument.clientAttributes}, {"shared", instrument.sharedAttributes}});
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }
    [[nodiscard]] WebsocketConnectStatus status() const { return bloc->getStatus(); }
    [[nodiscard]] WebSocketPhase phase() const { return bloc->state().phase; }

    // The RPC client goes where the live connection goes.
    void expectClientFollowsTheConnection()
    {
        if (status() == WebsocketConnectStatus::device) {
            EXPECT_EQ(api().baseUrl(), instrument.baseUrl());
        } else if (status() == WebsocketConnectStatus::platform) {
            EXPECT_TRUE(api().baseUrl().isEmpty());
            EXPECT_EQ(api().deviceUuid(), cloudId);
        }
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::FakeInstrument instrument{QString::fromLatin1(kDeviceId), QStringLiteral("M7")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    client::WyDeviceRepository repository{database, services->instrument(), paths, services->network().get(),
                                          services.clock};
    FakeTelemetry telemetry;
    QString cloudId;
    Local local = Local::up;
    Relay relay = Relay::up;
    std::unique_ptr<client::WyDeviceBloc> device;
    std::unique_ptr<client::WebSocketBloc> bloc;
    QList<WebSocketPhase> phases;
};

}  // namespace heartbeat_test
