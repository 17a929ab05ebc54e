/*
 * Gives a test a ThingsboardClient that has already signed in to a fake platform. The helpers put
 * records directly into the fake's store, and the code under test reads them back through the
 * client and a real HTTP transport. What it sends can then be counted by path. Records have to be
 * stored before the load that should find them.
 */
#pragma once

// A logged-in cloud client against a FakeCloud on loopback, with helpers that store
// projects and points the way the platform holds them.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace projects_test {

// The number is padded to seven digits, so uuid('a', 1) gives
// a0000001-0000-4000-8000-000000000000. The kind should be a hex digit and the number have at most
// seven digits to keep the UUID shape.
inline QString uuid(char kind, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-000000000000").arg(QLatin1Char(kind)).arg(n, 7, 10, QLatin1Char('0'));
}

class CloudFixture : public testing::Test {
protected:
    // The settings must name the fake server before the login, which would otherwise go elsewhere.
    CloudFixture()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        settings.set(values);
        client = std::make_unique<cloud::ThingsboardClient>(transport, settings, clock, storage, [] {});
        const auto pair = cloud.issueTokens();
        support::await(client->setUserFromJwtToken(pair.token, pair.refreshToken));
        support::processEvents();
        // Drops the traffic of the login, so tests count from zero.
        cloud.http().clearRequests();
    }

    // Without a label the key is absent from the record, not null.
    client::Json asset(const QString& id, const char* type, const QString& name,
                       std::optional<QString> label = std::nullopt)
    {
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
        record["name"] = client::str(name);
        record["type"] = type;
        if (label)
            record["label"] = client::str(*label);
        return cloud.putAsset(record);
    }

    void device(const QString& id, const QString& name, const char* type = "rain-gauge")
    {
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        record["name"] = client::str(name);
        record["type"] = type;
        cloud.putDevice(record);
    }

    // The id alone does not say what it belongs to: for a device or a view, pass its type as the
    // last argument.
    void serverAttribute(const QString& id, const char* key, client::Json value, const char* type = "ASSET")
    {
        cloud.setAttribute(QString::fromLatin1(type), id, QStringLiteral("SERVER_SCOPE"), QString::fromLatin1(key),
                           std::move(value));
    }

    // The direction matters: a project is the "from" side of what it contains.
    void relation(const char* fromType, const QString& from, const char* toType, const QString& to,
                  const char* type, std::optional<client::Json> info = std::nullopt)
    {
        client::Json r = client::Json::object();
        r["from"] = support::FakeCloud::entityId(QString::fromLatin1(fromType), from);
        r["to"] = support::FakeCloud::entityId(QString::fromLatin1(toType), to);
        r["type"] = type;
        r["typeGroup"] = "COMMON";
        if (info)
            r["additionalInfo"] = *info;
        cloud.putRelation(r);
    }

    [[nodiscard]] int requestsTo(const QString& path) const
    {
        return static_cast<int>(cloud.http().requestsTo(path).size());
    }

    // The order of these members counts. The clock precedes the transport and the cloud that take
    // it, and the stores precede the token storage. The client comes last, so it is destroyed
    // before the things it was built with.
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<cloud::ThingsboardClient> client;
};

}  // namespace projects_test
