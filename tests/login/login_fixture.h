#pragma once

// The cloud login state against a FakeCloud on loopback, its tokens in a fake secure
// store, time from a fake clock.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/jwt_builder.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace logintest {

class LoginFixture : public testing::Test {
protected:
    LoginFixture()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        settings.set(values);
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
    }

    // Stored as an earlier run left them.
    void storeTokens(const support::FakeCloud::TokenPair& pair)
    {
        secure.values.insert(QStringLiteral("tb_client.jwt_token"), pair.token);
        secure.values.insert(QStringLiteral("tb_client.refresh_token"), pair.refreshToken);
    }

    // Logged in as the token's arrival makes it, without a user load.
    void installTokens()
    {
        const auto pair = cloud.issueTokens();
        support::await(tb->client().setUserFromJwtToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(support::waitUntil([&] { return tb->loggedIn(); }));
        cloud.http().clearRequests();
    }

    // GET "/api/auth/user" answered only at releaseHeld().
    void holdUserReplies()
    {
        cloud.serve("GET", QStringLiteral("/api/auth/user"), [this](const support::RecordedRequest&) {
            return support::FakeResponse::json(cloud.user).held();
        });
    }

    [[nodiscard]] int requestsTo(const QString& path) const
    {
        return static_cast<int>(cloud.http().requestsTo(path).size());
    }

    support::LogCapture logs;
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<client::TbClientService> tb;
};

}  // namespace logintest
