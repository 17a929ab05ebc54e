#include "client/common/redact.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

TEST(Redact, MasksSecretKeysAtAnyDepthAndKeepsTheRest)
{
    const Json in = Json::parse(R"({
        "method":"setWifi",
        "params":{"ssid":"site","password":"p@ss","nested":[{"mqtt_password":"m","clientId":"c"}]},
        "token":"jwt","refreshToken":"r","X-Secret":{"a":1},"psk":"k","apiKey":"q",
        "pwd":"1","passwd":"2","credentials":{"id":"x"},"keys":["temperature"]})");
    const Json out = client::redacted(in);
    EXPECT_EQ(out["method"], "setWifi");
    EXPECT_EQ(out["params"]["ssid"], "site");
    EXPECT_EQ(out["params"]["password"], "***");
    EXPECT_EQ(out["params"]["nested"][0]["mqtt_password"], "***");
    EXPECT_EQ(out["params"]["nested"][0]["clientId"], "c");
    for (const char* k : {"token", "refreshToken", "X-Secret", "psk", "apiKey", "pwd", "passwd", "credentials"})
        EXPECT_EQ(out[k], "***") << k;
    EXPECT_EQ(out["keys"], in["keys"]) << "a list of telemetry keys is not a secret";
    EXPECT_EQ(client::json::dump(out).indexOf("p@ss"), -1);
}

TEST(Redact, BodiesThatAreNotJson)
{
    const QString form = client::redactedBody("user=a&password=hunter2&x=1");
    EXPECT_EQ(form, QStringLiteral("user=a&password=***&x=1"));
    const QString broken = client::redactedBody(R"(oops {"token": "abc", "n": 1)");
    EXPECT_FALSE(broken.contains(QStringLiteral("abc")));
    EXPECT_TRUE(broken.contains(QStringLiteral("\"n\": 1")));
    EXPECT_EQ(client::redactedBody(R"({"wifiPassword":"s3"})"), QStringLiteral(R"({"wifiPassword":"***"})"));
}

TEST(Redact, TokenHeadersAreMasked)
{
    const auto out = client::redactedHeaders({{"Content-Type", "application/json"},
                                              {"X-Authorization", "Bearer abc"},
                                              {"authorization", "Basic xyz"}});
    EXPECT_EQ(out[0].second, "application/json");
    EXPECT_EQ(out[1].second, "***");
    EXPECT_EQ(out[2].second, "***");
}

}  // namespace
