// No Wi-Fi password reaches a log line, whatever way a Wi-Fi call goes.

#include "api_fixture.h"

namespace {

using apitest::ApiTest;
using client::Json;
using support::FakeResponse;

const QString kClientPassword = QStringLiteral("cl1ent-Pass#42");
const QString kApPassword = QStringLiteral("ap-Secret-9");

// Sets a password on both interfaces. wlan1 carries nothing but its password, so the case of a
// password sent without an ssid is covered too.
client::SetWifiParams passwordChange()
{
    client::SetWifiConfig config;
    config.wlan0 = client::WifiConfig{true, QStringLiteral("Site"), kClientPassword};
    config.wlan1 = client::WifiConfig{std::nullopt, std::nullopt, kApPassword};
    return {std::nullopt, config};
}

// The instrument echoes the configuration with its passwords, as some firmware does.
Json echoedWifi()
{
    return Json{{"wifi", true},
                {"status", Json::object()},
                {"config",
                 {{"wlan0", {{"enabled", true}, {"ssid", "Site"}, {"password", client::str(kClientPassword)}}},
                  {"wlan1", {{"enabled", true}, {"ssid", "ZQN-1"}, {"password", client::str(kApPassword)}}}}}};
}

struct PasswordRow {
    const char* name;
    std::optional<FakeResponse> reply;  // none: no transport
    const char* logged;                 // a line that shows the path was logged
};

class WifiPasswords : public ApiTest, public testing::WithParamInterface<PasswordRow> {};

// Sends the password-bearing change and then reads the configuration back, both along the path the
// row sets up. The result of failureText is discarded because a call may succeed or fail here;
// what counts is the text left in the logs.
TEST_P(WifiPasswords, NeverReachTheLog)
{
    const auto& row = GetParam();
    if (row.reply) {
        // Both methods get the same reply, so the passwords echoed in it pass through the handling
        // of setWifi and of getWifi.
        instrument.onRpc(QStringLiteral("setWifi"), *row.reply);
        instrument.onRpc(QStringLiteral("getWifi"), *row.reply);
    } else {
        api.rebase(QString());
    }
    (void)apitest::failureText(api.setWifi(passwordChange()));
    (void)apitest::failureText(api.getWifi());
    // Proves that the password really went out in the request, so its absence from the logs is not
    // due to it never being sent. The size is asserted first because the next check indexes the
    // first call.
    if (row.reply) {
        ASSERT_EQ(instrument.rpcCalls(QStringLiteral("setWifi")).size(), 1);
        EXPECT_EQ(instrument.rpcCalls(QStringLiteral("setWifi"))[0].params["config"]["wlan1"]["password"],
                  Json(client::str(kApPassword)));
    }
    // Without this check the loop below would pass on an empty log and prove nothing.
    EXPECT_TRUE(logs.contains(QString::fromUtf8(row.logged))) << logs.joined().toStdString();
    for (const auto& line : logs.texts()) {
        EXPECT_FALSE(line.contains(kClientPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(kApPassword)) << line.toStdString();
    }
}

// The failures differ in where they show: "refused" carries code 500 in the body, "httpFailure"
// passes 500 as a separate argument beside the body, and "unreadableReply" has code 200 but data
// without the wifi and status keys.
INSTANTIATE_TEST_SUITE_P(
    Paths, WifiPasswords,
    testing::Values(
        PasswordRow{"echoedReply", FakeResponse::json({{"code", "200"}, {"msg", "success"}, {"data", echoedWifi()}}),
                    "setWifi: "},
        PasswordRow{"refused", FakeResponse::json({{"code", "500"}, {"msg", "bad"}, {"data", echoedWifi()}}),
                    "rpc-error-request: {method: setWifi"},
        PasswordRow{"httpFailure", FakeResponse::json({{"msg", "bad"}, {"data", echoedWifi()}}, 500),
                    "rpc-error-response: "},
        PasswordRow{"unreadableReply", FakeResponse::json({{"code", "200"}, {"data", {{"config", echoedWifi()["config"]}}}}),
                    "getWifi: "},
        PasswordRow{"noTransport", std::nullopt, "rpc-error-request: {method: setWifi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WifiTextForms, ShowNoPassword)
{
    const auto params = passwordChange();
    const QString text = params.toString();
    EXPECT_FALSE(text.contains(kClientPassword));
    EXPECT_FALSE(text.contains(kApPassword));
    // All three fields of wlan0 are set, yet the text lists two: the password is left out
    // entirely, not masked.
    EXPECT_EQ(params.config->wlan0->toString(), QStringLiteral("WifiConfig(enabled: true, ssid: Site)"));
    const auto info = client::WifiInfo::fromJson(echoedWifi());
    EXPECT_FALSE(info.toString().contains(kApPassword));
    EXPECT_EQ(info.config.wlan1->password, kApPassword);  // kept in the value, only hidden from text
}

}  // namespace
