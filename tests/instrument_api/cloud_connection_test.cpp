// The instrument's cloud-link configuration: reading with defaults, the kind rules,
// writing every key back, equality and the masked text form.

#include "instrument/rpc/cloud_connection/cloud_connection_settings_model.h"

#include <gtest/gtest.h>

namespace {

using client::CloudConnectionConfig;
using client::CloudConnectionSettingsModel;
using client::Json;

// The host a link falls back to when its JSON names none. It is passed to every read and to
// defaults(), so the tests can tell a defaulted host from one that was read.
const QString kBroker = QStringLiteral("broker.test");

// Reads a single link, so each test spells out only the keys it is about and the rest take their
// defaults.
CloudConnectionConfig link(const Json& json)
{
    return CloudConnectionConfig::fromJson(json, kBroker);
}

TEST(CloudConnection, EmptyDataGivesDefaultLinksAndNoStatus)
{
    const auto model = CloudConnectionSettingsModel::fromJson(Json::object(), kBroker);
    // Reading an empty object and asking for the defaults must agree, so a default changed in one
    // path but not in the other fails here.
    EXPECT_EQ(model, CloudConnectionSettingsModel::defaults(kBroker));
    EXPECT_FALSE(model.cloudConnectStatus.has_value());
    const auto& d = model.cloud1;
    EXPECT_EQ(d.platformConnect, QStringLiteral("Tarvelin"));
    EXPECT_EQ(d.host, kBroker);
    EXPECT_EQ(d.port, 1883);
    EXPECT_EQ(d.qos, 1);
    EXPECT_TRUE(d.cleanSession);
    EXPECT_EQ(d.keepAlive.secs, 60);
    EXPECT_EQ(d.topics.response, QStringLiteral("v1/things/wy/rpc/resp"));
    EXPECT_EQ(d.retryConfig.initialDelay.secs, 1);
    EXPECT_EQ(d.payloadFormat, QStringLiteral("Json"));
}

TEST(CloudConnection, StatusNullIsNoneAndEmptyIsBothFalse)
{
    // An explicit null counts as no status at all, while an empty object is a status whose two
    // flags are false. Code that reads the flags has to check for presence first.
    EXPECT_FALSE(CloudConnectionSettingsModel::fromJson({{"cloud_connect_status", nullptr}}, kBroker).cloudConnectStatus);
    const auto status = CloudConnectionSettingsModel::fromJson({{"cloud_connect_status", Json::object()}}, kBroker)
                            .cloudConnectStatus;
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->cloud1);
    EXPECT_FALSE(status->cloud2);
}

// A row either succeeds, with an empty failure and a check on the value, or fails, with the exact
// exception text and no check.
struct ReadRow {
    const char* name;
    Json link;
    std::function<bool(const CloudConnectionConfig&)> check;
    const char* failure;  // "" when the read succeeds
};

class LinkRead : public testing::TestWithParam<ReadRow> {};

TEST_P(LinkRead, AppliesTheKindAndDefaultRules)
{
    const auto& row = GetParam();
    // If a row that should fail is read without error, the first expectation reports it; calling
    // its empty check then throws std::bad_function_call, which the handler below reports as a
    // second mismatch.
    try {
        const auto value = link(row.link);
        EXPECT_STREQ("", row.failure);
        EXPECT_TRUE(row.check(value)) << value.toString().toStdString();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), row.failure);
    }
}

// Null or a missing key takes the default, but a value of the wrong kind throws with the key's
// name and both kinds. Numbers are not read from text or taken as booleans, and a fractional port
// is cut, not rounded: 1883.9 becomes 1883.
INSTANTIATE_TEST_SUITE_P(
    Rules, LinkRead,
    testing::Values(
        ReadRow{"fractionalPortTruncated", {{"port", 1883.9}}, [](const auto& c) { return c.port == 1883; }, ""},
        ReadRow{"textPortFails", {{"port", "1883"}}, nullptr, "key \"port\": expected number, got string"},
        ReadRow{"nullTakesDefault", {{"qos", nullptr}, {"host", nullptr}},
                [](const auto& c) { return c.qos == 1 && c.host == kBroker; }, ""},
        ReadRow{"numberForBoolFails", {{"enabled", 1}}, nullptr, "key \"enabled\": expected boolean, got integer"},
        ReadRow{"textForObjectFails", {{"topics", "v1"}}, nullptr, "key \"topics\": expected object, got string"},
        ReadRow{"noRetryConfig", Json::object(),
                [](const auto& c) {
                    // With no retry_config at all, the first delay is 1 second. Compare the next
                    // row, where the object exists but its delay is empty.
                    const auto& r = c.retryConfig;
                    return r.maxRetries == 3 && r.initialDelay.secs == 1 && r.maxDelay.secs == 60
                        && r.backoffMultiplier == 2.0;
                },
                ""},
        ReadRow{"emptyInitialDelayIsSixtySeconds", {{"retry_config", {{"initial_delay", Json::object()}}}},
                [](const auto& c) {
                    // An empty initial_delay object takes the default of a delay, 60 seconds, not
                    // the 1 second that a missing retry_config gives. The other retry fields still
                    // take their own defaults.
                    const auto& r = c.retryConfig;
                    return r.initialDelay.secs == 60 && r.initialDelay.nanos == 0 && r.maxRetries == 3
                        && r.maxDelay.secs == 60 && r.backoffMultiplier == 2.0;
                },
                ""},
        ReadRow{"integerMultiplierIsReal", {{"retry_config", {{"backoff_multiplier", 2}}}},
                [](const auto& c) { return c.retryConfig.backoffMultiplier == 2.0; }, ""},
        ReadRow{"unknownPlatformKept", {{"platform_connect", "Aliyun"}},
                [](const auto& c) { return c.platformConnect == QStringLiteral("Aliyun"); }, ""},
        ReadRow{"provisionDefaults", {{"provision", Json::object()}},
                [](const auto& c) { return c.provision && c.provision->username == QStringLiteral("provision"); }, ""},
        ReadRow{"tlsMustBeAnObject", {{"tls_config", Json::array()}}, nullptr,
                "key \"tls_config\": expected object, got array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloudConnection, WritesEveryKeyInOrder)
{
    // The expected keys are not in alphabetical order, so this also relies on Json keeping keys in
    // the order they were inserted.
    const Json written = link(Json::object()).toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected{"platform_connect", "enabled",      "host",         "port",
                                            "client_id",        "username",     "password",     "qos",
                                            "keep_alive",       "clean_session", "topics",      "tls_config",
                                            "retry_config",     "ssl_enabled",  "payload_format", "provision"};
    EXPECT_EQ(keys, expected);
    // Absent optional parts are written as null instead of being left out, so the set of keys is
    // the same for every link.
    EXPECT_TRUE(written["tls_config"].is_null());
    EXPECT_TRUE(written["provision"].is_null());
    // Comparing the dumped text also fixes the order of the nested keys and that the multiplier is
    // written as 2.0, not 2.
    EXPECT_EQ(client::json::dump(written["retry_config"]),
              R"({"max_retries":3,"initial_delay":{"secs":1,"nanos":0},"max_delay":{"secs":60,"nanos":0},"backoff_multiplier":2.0})");
}

TEST(CloudConnection, TlsConfigIsCarriedUnchangedAndComparedDeeply)
{
    // In these initializer lists, pairs that start with a text become an object and other lists
    // become an array, so chain is an array of 1, 2 and an object.
    const Json tls{{"ca", {{"pem", "-----"}, {"chain", {1, 2, {{"x", nullptr}}}}}}, {"verify", true}};
    const auto read = link({{"tls_config", tls}});
    EXPECT_EQ(client::json::dump(read.toJson()["tls_config"]), client::json::dump(tls));

    // The same content with its object keys in another order. Such links must be equal, and equal
    // links must also hash alike, or lookups in a QSet or QHash would miss them.
    const Json reordered{{"verify", true}, {"ca", {{"chain", {1, 2, {{"x", nullptr}}}}, {"pem", "-----"}}}};
    EXPECT_EQ(read, link({{"tls_config", reordered}}));
    EXPECT_EQ(qHash(read), qHash(link({{"tls_config", reordered}})));

    // The order inside an array does count: 2, 1 in place of 1, 2 makes the links differ.
    const Json swapped{{"ca", {{"pem", "-----"}, {"chain", {2, 1, {{"x", nullptr}}}}}}, {"verify", true}};
    EXPECT_NE(read, link({{"tls_config", swapped}}));
}

TEST(CloudConnection, ModelWritesStatusAsNullWhenAbsent)
{
    auto model = CloudConnectionSettingsModel::defaults(kBroker);
    EXPECT_TRUE(model.toJson()["cloud_connect_status"].is_null());
    // The update that is sent carries the two links only; the status is part of what is read and
    // has no key here.
    const client::CloudConnectionSettingsUpdate update{model.cloud1, model.cloud2};
    const Json body = update.toJson();
    EXPECT_EQ(body.size(), 2u);
    EXPECT_TRUE(body.contains("cloud1") && body.contains("cloud2"));
}

TEST(CloudConnection, CopiesReplaceOnlyWhatTheyName)
{
    const Json tls{{"verify", true}};
    // Each nested part gets a value other than its default, so a copy that rebuilt one from
    // defaults would show up below.
    const auto read = link({{"tls_config", tls},
                            {"retry_config", {{"max_retries", 9}}},
                            {"provision", {{"provision_key", "pk"}}},
                            {"topics", {{"telemetry", "t/own"}}}});
    // Fields not named in the braces keep their old values. To change one topic, the topics are
    // copied with that change and handed over whole; passing fresh topics would lose t/own.
    const auto edited = read.copyWith({.host = QStringLiteral("other.test"),
                                       .topics = read.topics.copyWith({.commands = QStringLiteral("c/new")})});
    EXPECT_EQ(edited.host, QStringLiteral("other.test"));
    EXPECT_EQ(edited.topics.telemetry, QStringLiteral("t/own"));
    EXPECT_EQ(edited.topics.commands, QStringLiteral("c/new"));
    EXPECT_EQ(edited.topics.response, read.topics.response);
    EXPECT_EQ(edited.tlsConfig, std::optional<Json>(tls));
    EXPECT_EQ(edited.retryConfig.maxRetries, 9);
    ASSERT_TRUE(edited.provision);
    EXPECT_EQ(edited.provision->provisionKey, QStringLiteral("pk"));
    // Naming nothing yields an equal link.
    EXPECT_EQ(read.copyWith({}), read);

    const auto model = CloudConnectionSettingsModel::fromJson({{"cloud_connect_status", {{"cloud1", true}}}}, kBroker);
    // Replacing one link leaves the other link and the status as they were.
    const auto copied = model.copyWith({.cloud2 = edited});
    EXPECT_EQ(copied.cloud1, model.cloud1);
    EXPECT_EQ(copied.cloud2, edited);
    EXPECT_EQ(copied.cloudConnectStatus, model.cloudConnectStatus);
}

TEST(CloudConnection, TextFormMasksSecrets)
{
    // The three secrets are distinctive texts, so finding one in the output can only mean that it
    // was not masked. The platform name is checked too, since the text still has to be of use in a
    // log.
    auto c = link({{"password", "mqtt-pass"}, {"provision", {{"provision_key", "pk-1"}, {"provision_secret", "ps-1"}}}});
    const QString text = c.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("CloudConnectionConfig(platformConnect: Tarvelin")));
    for (const char* secret : {"mqtt-pass", "pk-1", "ps-1"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

}  // namespace
