#pragma once

// The point data overview's engine over a logged-in cloud client on a FakeCloud (REST
// and its telemetry WebSocket), time from a fake clock; a project with points stored
// as the platform holds them, and what the engine told recorded.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "view_models/office/point_detail_engine.h"

#include "point_detail/point_seed.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace point_detail_test {

using client::Json;

class EngineFixture : public testing::Test {
protected:
    // Long, so minutes of fake time pass without pings the fake has no time to answer.
    static constexpr int kReplyTimeoutMs = 24 * 3600 * 1000;

    EngineFixture()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = kReplyTimeoutMs;
        values.connectTimeoutMs = 1000;
        settings.set(values);
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
        const auto tokens = cloud.issueTokens();
        support::await(tb->loginFromToken(tokens.token, tokens.refreshToken));
        EXPECT_TRUE(tb->loggedIn());
        putProject(cloud, kProject);
        engine = std::make_unique<client::PointDetailEngine>(tb->client(), clock);
        QObject::connect(engine.get(), &client::PointDetailEngine::changed, &context, [this] { ++redraws; });
        QObject::connect(engine.get(), &client::PointDetailEngine::toastRequested, &context,
                         [this](const QString& text) { toasts << text; });
    }

    // A point of the project with its metric codes.
    QString addPoint(int n, const QString& label, Json fields = Json::array({"dx"}))
    {
        return putPoint(cloud, kProject, n, label, std::move(fields));
    }

    void loadPoints(std::optional<QStringList> preselected = std::nullopt)
    {
        support::await(engine->reloadMonitoringPoints(cloud::AssetId(kProject), std::move(preselected)));
    }

    [[nodiscard]] static QString timeseriesPath(const QString& id)
    {
        return QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/timeseries").arg(id);
    }

    // The subscribe (false) or unsubscribe (true) commands the fake received.
    [[nodiscard]] int commands(bool unsubscribe) const
    {
        int n = 0;
        for (const Json& frame : cloud.ws().frames()) {
            for (const Json& cmd : frame.value("cmds", Json::array()))
                n += cmd.value("unsubscribe", false) == unsubscribe ? 1 : 0;
        }
        return n;
    }

    [[nodiscard]] QList<double> valuesOf(int series) const
    {
        QList<double> out;
        for (const auto& p : engine->seriesData().value(series).second)
            out << p.value;
        return out;
    }

    const QString kProject = uuid('a', 1);
    support::FakeClock clock{1'715'346'000'000};  // 10 May 2024, 15:00 in central Europe
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    mutable support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<client::TbClientService> tb;
    QObject context;
    std::unique_ptr<client::PointDetailEngine> engine;
    int redraws = 0;
    QStringList toasts;
};

}  // namespace point_detail_test
