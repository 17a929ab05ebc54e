/*
 * Checks that secret values are masked in JSON values, loose text and HTTP headers while the rest
 * is kept. The name of a key decides, and the value of a secret key becomes three asterisks
 * whatever kind it was. A parsed value can be walked by its structure, but text may be cut or
 * broken, so the text table goes through such shapes one by one. The contents of a tls_config
 * object are an exception: there the values are masked whatever their keys are called.
 */
#include "base/redact.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

using client::Json;

TEST(Redact, MasksSecretKeysAtAnyDepthAndKeepsTheRest)
{
    // Secrets sit at the top, in a nested object and in an object inside a list, so masking has to
    // descend through both kinds of container. X-Secret and credentials hold objects, and each is
    // replaced whole by one string.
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
    // Looks through the entire output, since the password must not survive anywhere, not merely be
    // masked at the key read above.
    EXPECT_EQ(client::json::dump(out).indexOf("p@ss"), -1);

    // alpn is no secret name, yet its value is masked because it lies under tls_config. host lies
    // beside that object and stays.
    const Json tls{{"cloud1", {{"tls_config", {{"client_key", "PEM"}, {"alpn", {"mqtt"}}}}, {"host", "h"}}}};
    const Json tlsOut{{"cloud1", {{"tls_config", {{"client_key", "***"}, {"alpn", "***"}}}, {"host", "h"}}}};
    EXPECT_EQ(client::redacted(tls), tlsOut);
    // The text form must agree with masking the value first. The limit of 1000 is longer than the
    // whole text, so nothing is cut here.
    EXPECT_EQ(client::redactedJson(tls, 1000), QString::fromStdString(tlsOut.dump()));
}

// The one list of secret names: passwords, tokens, secrets, Wi-Fi and provisioning
// keys are masked; names that only end in "key" are not.
struct KeyRow {
    const char* key;
    bool secret;
};

void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.key; }

class SecretKeys : public testing::TestWithParam<KeyRow> {};

TEST_P(SecretKeys, AreMaskedOrKept)
{
    EXPECT_EQ(client::isSecretKey(GetParam().key), GetParam().secret);
}

// The false rows mark the edges. tokenCount contains a secret word but does not end in one, and
// monkey merely ends in the letters. targetKey ends in Key like wifiKey, but only the word in
// front, such as wifi, api or private, makes such a name secret. The spelling may use capitals,
// hyphens or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, SecretKeys,
    testing::Values(KeyRow{"password", true}, KeyRow{"oldPassword", true}, KeyRow{"wifi_passwd", true},
                    KeyRow{"pwd", true}, KeyRow{"passphrase", true}, KeyRow{"token", true},
                    KeyRow{"refreshToken", true}, KeyRow{"X-Secret", true}, KeyRow{"provision_secret", true},
                    KeyRow{"credentials", true}, KeyRow{"psk", true}, KeyRow{"wifiKey", true},
                    KeyRow{"wpa-key", true}, KeyRow{"provision_key", true}, KeyRow{"provisionDeviceKey", true},
                    KeyRow{"apiKey", true}, KeyRow{"X-Api-Key", true}, KeyRow{"privateKey", true},
                    KeyRow{"key", false}, KeyRow{"keys", false}, KeyRow{"targetKey", false},
                    KeyRow{"channelKey", false}, KeyRow{"lastRunKey", false}, KeyRow{"tokenCount", false},
                    KeyRow{"ssid", false}, KeyRow{"monkey", false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so X-Api-Key becomes
        // X_Api_Key. Two keys that map to the same name would clash.
        std::string name;
        // The cast below is needed because isalnum is undefined for a negative char.
        for (const char c : std::string(info.param.key))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Text masking: every row's secret is gone entirely, whatever shape the text has.
struct TextRow {
    const char* name;
    const char* in;
    const char* out;
};

class RedactText : public testing::TestWithParam<TextRow> {};

TEST_P(RedactText, HidesAllOfEverySecretValue)
{
    // The whole string is compared, so a row also proves that the text around the secret is
    // unchanged.
    EXPECT_EQ(client::redactedText(QString::fromUtf8(GetParam().in)).toStdString(), GetParam().out);
}

// A quoted value ends at its closing quote, passing over escaped ones. If there is none,
// everything to the end is masked and a quote is added. An unquoted value ends at a separator such
// as an ampersand or a closing brace, not at a space. In JSON held inside a JSON string the
// delimiting quotes are themselves escaped, and those within the value are escaped more deeply. A
// bare number gets bare asterisks. The untouched rows guard against masking too much, such as a
// key name quoted in an error message.
INSTANTIATE_TEST_SUITE_P(
    Texts, RedactText,
    testing::Values(
        TextRow{"form", "user=a&password=hunter2&x=1", "user=a&password=***&x=1"},
        TextRow{"query", "GET /x?access_token=abc&y=1", "GET /x?access_token=***&y=1"},
        TextRow{"json", R"({"wifiPassword":"s3"})", R"({"wifiPassword":"***"})"},
        TextRow{"brokenJsonKeepsTheRest", R"(oops {"token": "abc", "n": 1)", R"(oops {"token": "***", "n": 1)"},
        TextRow{"unterminatedValue", R"({"user":"a","password":"horse battery staple)",
                R"({"user":"a","password":"***")"},
        TextRow{"quotesInTheValue", R"({"password":"horse \"battery\" staple","n":1})", R"({"password":"***","n":1})"},
        TextRow{"cutInsideAnEscape", R"({"password":"horse \"batt\)", R"({"password":"***")"},
        TextRow{"secretObject", R"({"credentials":{"id":"x","pw":"y, z"},"n":1})", R"({"credentials":"***","n":1})"},
        TextRow{"cutSecretObject", R"({"credentials":{"id":"x y)", R"({"credentials":"***")"},
        TextRow{"numberValue", R"({"psk": 12345678, "ssid": "s"})", R"({"psk": ***, "ssid": "s"})"},
        TextRow{"textForm", "{ssid: Site, password: horse battery staple}", "{ssid: Site, password: ***}"},
        TextRow{"textFormCut", "{ssid: Site, password: horse battery sta", "{ssid: Site, password: ***"},
        TextRow{"jsonInsideAJsonString", R"({"message":"Bad RPC: {\"password\": \"horse \\\"battery\\\" staple\"}"})",
                R"({"message":"Bad RPC: {\"password\": \"***\"}"})"},
        TextRow{"jsonInsideAJsonStringCut", R"({"message":"Bad RPC: {\"password\": \"horse batt)",
                R"({"message":"Bad RPC: {\"password\": \"***\")"},
        TextRow{"plainTextUntouched", R"(missing key "data"; key "port": expected number)",
                R"(missing key "data"; key "port": expected number)"},
        TextRow{"otherKeysUntouched", R"({"keys":["t"],"tokenCount":3})", R"({"keys":["t"],"tokenCount":3})"},
        TextRow{"namesEndingInKeyStay", R"(unrecognised update id:7,key:K,value:3 {"targetKey":"T1","channelKey":2})",
                R"(unrecognised update id:7,key:K,value:3 {"targetKey":"T1","channelKey":2})"},
        TextRow{"wifiKeyMasked", "ssid=Site&wifiKey=s3cret&band=5", "ssid=Site&wifiKey=***&band=5"},
        TextRow{"tlsKeyNamesOnly", R"({"tls_config":{"ca_cert":"-----BEGIN","verify":true},"n":1})",
                R"({"tls_config":{"ca_cert":"***","verify":"***"},"n":1})"},
        TextRow{"tlsNullKept", R"({"tls_config":null,"n":1})", R"({"tls_config":null,"n":1})"},
        TextRow{"tlsCutMaskedWhole", R"({"tls_config":{"ca_cert":"-----BEGIN)", R"({"tls_config":"***")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Redact, JsonTextIsMaskedByKeyAndCutWhereAsked)
{
    const Json value = Json::parse(R"({"ssid":"s","password":"p w","list":[1,2.5,"x"],"deep":{"apiKey":{"a":1}}})");
    // Starts as true, so the false expected below shows that the call writes it even when nothing
    // was cut.
    bool cut = true;
    qint64 length = 0;
    const QString whole = client::redactedJson(value, 1000, &cut, &length);
    EXPECT_EQ(whole, QStringLiteral(R"({"ssid":"s","password":"***","list":[1,2.5,"x"],"deep":{"apiKey":"***"}})"));
    EXPECT_FALSE(cut);
    EXPECT_EQ(length, whole.size());

    // The first ten characters of the masked text come back with no mark of the cut. The caller
    // learns of it from cut and length, and length still counts the full masked text.
    const QString part = client::redactedJson(value, 10, &cut, &length);
    EXPECT_EQ(part, QStringLiteral(R"({"ssid":"s)"));
    EXPECT_TRUE(cut);
    EXPECT_EQ(length, whole.size()) << "the whole length is counted, not built";

    // A long string is cut inside, without escaping all of it.
    const Json big{{"text", std::string(100000, 'a')}};
    // The opening brace, key, colon and quote take 9 characters, so a limit of 12 leaves room for
    // three letters. With the closing quote and brace the frame is 11, which the next check adds
    // to the 100000 letters.
    EXPECT_EQ(client::redactedJson(big, 12, &cut, &length), QStringLiteral(R"({"text":"aaa)"));
    EXPECT_EQ(length, 100000 + 11);
}

TEST(Redact, TokenHeadersAreMasked)
{
    // Names match in any case, so the lower-case authorization is masked too. The whole value
    // goes, including the scheme word in front, and the headers keep their order, which the checks
    // by index rely on.
    const auto out = client::redactedHeaders({{"Content-Type", "application/json"},
                                              {"X-Authorization", "Bearer abc"},
                                              {"authorization", "Basic xyz"}});
    EXPECT_EQ(out[0].second, "application/json");
    EXPECT_EQ(out[1].second, "***");
    EXPECT_EQ(out[2].second, "***");
}

}  // namespace
