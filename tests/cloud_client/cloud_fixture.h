#pragma once

// A cloud client against a FakeHttpServer on loopback, through the shared transport,
// with its tokens in a fake secure store and the time on a fake clock.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/fake_secure_store.h"
#include "support/jwt_builder.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace cloud_client_test {

inline const QString kJwtKey = QStringLiteral("tb_client.jwt_token");
inline const QString kRefreshKey = QStringLiteral("tb_client.refresh_token");

class CloudFixture : public testing::Test {
protected:
    CloudFixture() { client = makeClient(server.baseUrl()); }

    // Points the shared settings at `base` first: a client reads them at each request.
    std::unique_ptr<cloud::ThingsboardClient> makeClient(const QUrl& base, int timeoutMs = 5000)
    {
        client::NetworkSettings values;
        values.platformBaseUrl = base;
        values.cloudRequestTimeoutMs = timeoutMs;
        settings.set(values);
        return std::make_unique<cloud::ThingsboardClient>(transport, settings, clock, storage, [this] { ++userLoaded; });
    }

    [[nodiscard]] QString valid(const QString& name) const { return support::validJwt(clock.nowMs(), name); }
    [[nodiscard]] QString expired(const QString& name) const { return support::expiredJwt(clock.nowMs(), name); }

    // The platform's token endpoint: every call issues a fresh valid pair
    // "access-N" / "refresh-N", N counting from 1.
    void serveRefresh()
    {
        server.route("POST", QStringLiteral("/api/auth/token"), [this](const support::RecordedRequest&) {
            ++issued;
            client::Json body = client::Json::object();
            body["token"] = client::str(valid(QStringLiteral("access-%1").arg(issued)));
            body["refreshToken"] = client::str(valid(QStringLiteral("refresh-%1").arg(issued)));
            return support::FakeResponse::json(body);
        });
    }

    // Installs a pair as if restored, without a request.
    void holdTokens(const QString& access, const QString& refresh)
    {
        support::await(client->setUserFromJwtToken(access, refresh));
        support::processEvents();
        userLoaded = 0;
    }

    [[nodiscard]] int requestsTo(const QString& path) const
    {
        return static_cast<int>(server.requestsTo(path).size());
    }

    // The "jti" of the token a request carried, or "" without a header.
    [[nodiscard]] static QString tokenName(const support::RecordedRequest& request)
    {
        const QByteArray header = request.header("X-Authorization");
        if (!header.startsWith("Bearer "))
            return {};
        const QList<QByteArray> parts = header.mid(7).split('.');
        const auto claims = client::json::parse(
            QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding));
        return client::json::read<QString>(claims, "jti");
    }

    support::FakeHttpServer server;
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    int userLoaded = 0;
    int issued = 0;
    std::unique_ptr<cloud::ThingsboardClient> client;
};

}  // namespace cloud_client_test
