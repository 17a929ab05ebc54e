/*
 * Gives each test a client that already holds tokens when the test body starts: the constructor
 * puts the fake's address and a timeout into the shared settings, builds the client, logs it in
 * and then builds the services from it. Requests go over the transport to the fake, whose recorded
 * list is read back afterwards. Declaration order matters, since a member built from others is
 * declared after them and so destroyed before them.
 */
#pragma once

// A logged-in cloud client against a FakeCloud on loopback, with every service of
// the entity, query and attribute families built on it.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/service/alarm_service.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/service/ota_package_service.h"
#include "cloud/service/user_service.h"
#include "cloud/thingsboard_client.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace cloud_services_test {

// Well-formed UUID texts for records the tests put into the fake.
inline const QString kDeviceId = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000d1");
inline const QString kAssetId = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000a1");
inline const QString kAlarmId = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000e1");
inline const QString kProfileId = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000f1");

struct Services {
    explicit Services(cloud::ThingsboardClient& client)
        : assets(client), devices(client), queries(client), relations(client), alarms(client), ota(client),
          users(client), attributes(client)
    {
    }

    cloud::AssetService assets;
    cloud::DeviceService devices;
    cloud::EntityQueryService queries;
    cloud::EntityRelationService relations;
    cloud::AlarmService alarms;
    cloud::OtaPackageService ota;
    cloud::UserService users;
    cloud::AttributeService attributes;
};

class ServicesFixture : public testing::Test {
protected:
    ServicesFixture()
    {
        client = makeClient(cloud.baseUrl());
        logIn(*client);
        services = std::make_unique<Services>(*client);
    }

    // The settings object is shared by the whole fixture, so a second call with another address
    // also changes the settings that earlier clients were built with.
    std::unique_ptr<cloud::ThingsboardClient> makeClient(const QUrl& base)
    {
        client::NetworkSettings values;
        values.platformBaseUrl = base;
        values.cloudRequestTimeoutMs = 5000;
        settings.set(values);
        return std::make_unique<cloud::ThingsboardClient>(transport, settings, clock, storage, [] {});
    }

    // Waits for the login to finish and then lets pending events run before the test goes on.
    void logIn(cloud::ThingsboardClient& c)
    {
        const auto pair = cloud.issueTokens();
        support::await(c.setUserFromJwtToken(pair.token, pair.refreshToken));
        support::processEvents();
    }

    // The one request the fake received since the last clear.
    [[nodiscard]] support::RecordedRequest onlyRequest() const
    {
        const auto& requests = cloud.http().requests();
        // This check is not fatal, so the method continues: with no request it returns a default
        // record, and with several it returns the latest.
        EXPECT_EQ(requests.size(), 1);
        return requests.isEmpty() ? support::RecordedRequest() : requests.constLast();
    }

    [[nodiscard]] static client::Json parse(const char* text) { return client::Json::parse(text); }

    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    // This member and the one called client share their names with namespaces. Writing cloud:: or
    // client:: still finds the namespace, because lookup before :: ignores variables.
    support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<cloud::ThingsboardClient> client;
    std::unique_ptr<Services> services;
};

}  // namespace cloud_services_test
