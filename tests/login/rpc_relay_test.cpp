/*
 * Checks how the instrument client sends its calls through the platform when it has no local
 * address. postRpc() takes the login state's word on whether a relay exists, then posts to the
 * two-way path of the device, where the fake cloud records the request and answers. The tests
 * cover the logged-out case, the path and token used, and how platform errors reach the caller and
 * the toast.
 */
#include "login_fixture.h"

#include "base/user_text.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"

namespace {

using client::Json;
using logintest::LoginFixture;
using support::await;

// The instrument client with no local address relays through the login state.
class Relay : public LoginFixture {
protected:
    Relay()
    {
        api.setDeviceUuid(kDevice);
        // The wildcard takes calls for whichever device, so a wrong device id still lands in
        // relayed and shows up in the path check.
        cloud.serve("POST", QStringLiteral("/api/rpc/twoway/*"), [this](const support::RecordedRequest& request) {
            relayed << request;
            return support::FakeResponse::json(Json::parse(R"({"code":"200","msg":"success","data":{"ok":1}})"));
        });
    }

    const QString kDevice = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000d1");
    // Borrows tb from the base fixture; as a member of the derived class it is destroyed before
    // tb.
    client::WyApiClient api{transport, settings, clock, tb.get()};
    QList<support::RecordedRequest> relayed;
};

TEST_F(Relay, LoggedOutThereIsNoWayToTheInstrument)
{
    EXPECT_TRUE(support::failureOf<client::NoTransportError>(api.postRpc(Json{{"method", "reboot"}, {"params", {}}})));
    EXPECT_TRUE(relayed.isEmpty());
}

TEST_F(Relay, LoggedInTheCallGoesToTheTwoWayPathWithTheUsersToken)
{
    installTokens();
    const Json request = Json::parse(R"({"method":"ntpTimeSync","params":{"server":"pool"}})");
    const auto reply = await(api.postRpc(request));
    EXPECT_EQ(reply.body["data"]["ok"], 1);
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed[0].path, QStringLiteral("/api/rpc/twoway/") + kDevice);
    EXPECT_EQ(relayed[0].json(), request);
    EXPECT_EQ(relayed[0].header("X-Authorization"), "Bearer " + tb->client().accessToken()->toUtf8());

    // A log-out closes the relay at once, before the client has cleared its tokens.
    auto logout = tb->logout();
    EXPECT_TRUE(support::failureOf<client::NoTransportError>(api.postRpc(request)));
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(logout));
}

TEST_F(Relay, APlatformRefusalReachesTheCallerAsTheCloudError)
{
    installTokens();
    // The prepared failure is used in place of the handler served in the constructor, which would
    // have answered with success.
    cloud.failNext("POST", QStringLiteral("/api/rpc/twoway/") + kDevice, support::FakeCloud::emptyGatewayTimeout());
    const auto failure = support::failureOf<cloud::ThingsboardError>(api.postRpc(Json{{"method", "reboot"}}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, 504);
}

// The platform's relay error quotes the request it could not deliver; the toast
// text masks the Wi-Fi password in it as the log does and keeps the rest.
TEST_F(Relay, ARelayErrorEchoingThePasswordReachesTheToastMasked)
{
    installTokens();
    const Json request = Json::parse(R"({"method":"setWifi","params":{"ssid":"Site","password":"hunter2"}})");
    Json refusal = Json::object();
    refusal["status"] = 400;
    // dump() without an indent writes no blanks, which the check for "ssid":"Site" below relies
    // on.
    refusal["message"] = "Bad RPC: " + request.dump();
    refusal["errorCode"] = 31;
    cloud.failNext("POST", QStringLiteral("/api/rpc/twoway/") + kDevice, support::FakeResponse::json(refusal, 400));
    // Hides the fixture's member of the same name and covers just the call and the text made from
    // its error.
    support::LogCapture logs;
    std::exception_ptr failure;
    // Kept as an exception_ptr because userText() takes one; if nothing is raised it stays null
    // and the assertion below fails.
    try {
        (void)await(api.postRpc(request));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const QString toast = client::userText(failure);
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Bad RPC: "))) << toast.toStdString();
    EXPECT_TRUE(toast.contains(QStringLiteral("\"ssid\":\"Site\""))) << toast.toStdString();
    EXPECT_FALSE(toast.contains(QStringLiteral("hunter2"))) << toast.toStdString();
    EXPECT_FALSE(logs.contains(QStringLiteral("hunter2")));
}

}  // namespace
