#pragma once

// The ZIV services on a logged-in client against the FakeCloud.

#include "cloud/service/ums_message_service.h"
#include "cloud/service/user_preference_service.h"
#include "cloud/service/workorder_service.h"
#include "cloud/service/ziv_service.h"

#include "services_fixture.h"

namespace cloud_services_test {

struct ZivServices {
    explicit ZivServices(cloud::ThingsboardClient& c)
        : client(c), ziv(c), inbox(ziv), preferences(ziv), workorders(ziv)
    {
    }

    cloud::ThingsboardClient& client;
    cloud::ZivService ziv;
    cloud::UmsMessageService inbox;
    cloud::UserPreferenceService preferences;
    cloud::WorkorderService workorders;
};

class ZivFixture : public ServicesFixture {
protected:
    ZivFixture() : zivServices(*client) {}

    // The posted arguments of the one call of `method` since the last clear.
    [[nodiscard]] client::Json onlyCall(const QString& method) const
    {
        const auto calls = cloud.zivCalls(method);
        EXPECT_EQ(calls.size(), 1) << method.toStdString();
        return calls.isEmpty() ? client::Json() : calls.constLast();
    }

    ZivServices zivServices;
};

}  // namespace cloud_services_test
