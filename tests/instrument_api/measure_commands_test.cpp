// Start and stop turn every outcome into an error value; wake answers a flag by its
// own rule.

#include "api_fixture.h"

namespace {

using apitest::ApiTest;
using client::Json;
using support::FakeResponse;

// One reply is registered for both commands, so each row also demands that start and stop judge it
// alike.
struct StartStopRow {
    const char* name;
    FakeResponse reply;
    bool local;                    // else no transport at all
    // The outer level says whether an error came back and the inner one whether it has a text. The
    // row "notAnObject" passes an empty inner optional, so it expects an error without a message,
    // while a plain std::nullopt expects no error at all.
    std::optional<std::optional<QString>> error;  // none: success; else the error's message
    const char* logged;            // a log line that must be written
};

class StartStop : public ApiTest, public testing::WithParamInterface<StartStopRow> {};

TEST_P(StartStop, ReturnsAnErrorValueAndNeverThrows)
{
    const auto& row = GetParam();
    instrument.onRpc(QStringLiteral("startMeasurement"), row.reply);
    instrument.onRpc(QStringLiteral("wyStopMeasure"), row.reply);
    // An empty base leaves the api without a connection, so the registered reply is not used. It
    // has to come before the two calls below.
    if (!row.local)
        api.rebase(QString());
    const auto started = support::await(api.startMeasurement(QStringLiteral("Sync"), 10, 10));
    const auto stopped = support::await(api.wyStopMeasure(0));
    EXPECT_EQ(started.has_value(), row.error.has_value());
    EXPECT_EQ(stopped.has_value(), row.error.has_value());
    // The EXPECT lines above don't stop the test, so a missing error must be ruled out here before
    // both are dereferenced. Success rows skip the comparison.
    if (row.error && started && stopped) {
        EXPECT_EQ(started->message, *row.error);
        EXPECT_EQ(stopped->message, *row.error);
    }
    // The row's text holds Chinese characters as UTF-8 bytes, so it is decoded before it is joined
    // with the prefix.
    const QString logged = QString::fromUtf8(row.logged);
    // A part of a line is enough here: the "busy" row gives no more than the start of the logged
    // text.
    EXPECT_TRUE(logs.contains(QStringLiteral("Start ") + logged)) << logs.joined().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("Stop ") + logged)) << logs.joined().toStdString();
}

// The code is trimmed and zero counts as success, so " 0 " gives no error. "500" with "busy" gives
// an error carrying "busy". After an HTTP 500 the error takes "motor fault" from the reply, while
// the log names the status instead. Without a transport there is no reply, and the message is the
// exception's text with "Exception: " in front.
INSTANTIATE_TEST_SUITE_P(
    Replies, StartStop,
    testing::Values(
        StartStopRow{"codeWithoutSuccessMsg", FakeResponse::json({{"code", "200"}, {"msg", "ok"}}), true, std::nullopt,
                     R"(measurement response: {"code":"200","msg":"ok"})"},
        StartStopRow{"trimmedZero", FakeResponse::json({{"code", " 0 "}}), true, std::nullopt,
                     R"(measurement response: {"code":" 0 "})"},
        StartStopRow{"busy", FakeResponse::json({{"code", "500"}, {"msg", "busy"}}), true,
                     std::optional<QString>(QStringLiteral("busy")), "measurement response: "},
        StartStopRow{"notAnObject", FakeResponse::text("started"), true, std::optional<QString>(),
                     "measurement response: started"},
        StartStopRow{"httpFailureCarriesTheReplysMessage", FakeResponse::json({{"msg", "motor fault"}}, 500), true,
                     std::optional<QString>(QStringLiteral("motor fault")), "measurement error: HTTP 500"},
        StartStopRow{"noTransport", FakeResponse::json({{"code", "200"}}), false,
                     std::optional<QString>(QStringLiteral("Exception: 没有可用的连接方式")),
                     "measurement error: Exception: 没有可用的连接方式"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiTest, StartWithoutTransportNamesTheMissingConnection)
{
    api.rebase(QString());
    const auto error = support::await(api.startMeasurement(QStringLiteral("Cruise"), 10, 10));
    // Both levels are checked with ASSERT because the next line dereferences the error and its
    // message.
    ASSERT_TRUE(error && error->message);
    EXPECT_TRUE(error->message->contains(QStringLiteral("没有可用的连接方式")));
    // The failure must arise before anything is sent, so the instrument has seen no call.
    EXPECT_TRUE(instrument.rpcCalls().isEmpty());
}

struct WakeRow {
    const char* name;
    FakeResponse reply;
    const char* result;  // "true", "false" or the failure text
};

class Wake : public ApiTest, public testing::WithParamInterface<WakeRow> {};

// Unlike start and stop, wake gives a plain flag and may throw.
TEST_P(Wake, RefusedOnlyByAnExplicitFalse)
{
    const auto& row = GetParam();
    instrument.onRpc(QStringLiteral("wake"), row.reply);
    std::string result;
    try {
        // The flag and a thrown failure are folded into one text, so a row can name any of the
        // three outcomes in a single column.
        result = support::await(api.wake()) ? "true" : "false";
    } catch (const std::exception& e) {
        result = e.what();
    }
    EXPECT_EQ(result, row.result);
}

// When "data" is an object it alone decides: success true inside it wins over false in the body.
// When it is a text or a list, the body's own flag counts. Just the boolean false refuses, so
// "false" as text, 0, null and a missing flag all give true. An empty JSON body also passes, but a
// text body or an HTTP failure throws.
INSTANTIATE_TEST_SUITE_P(
    Replies, Wake,
    testing::Values(
        WakeRow{"dataFalse", FakeResponse::json({{"code", "200"}, {"data", {{"success", false}}}}), "false"},
        WakeRow{"bodyFalse", FakeResponse::json({{"success", false}}), "false"},
        WakeRow{"dataFalseAsText", FakeResponse::json({{"data", {{"success", "false"}}}}), "true"},
        WakeRow{"emptyData", FakeResponse::json({{"data", Json::object()}}), "true"},
        WakeRow{"dataNotAMapBodyTrue", FakeResponse::json({{"data", "x"}, {"success", true}}), "true"},
        WakeRow{"dataNotAMapBodyFalse", FakeResponse::json({{"data", Json::array({1})}, {"success", false}}), "false"},
        WakeRow{"dataDecidesOverBody", FakeResponse::json({{"data", {{"success", true}}}, {"success", false}}), "true"},
        WakeRow{"nullSuccess", FakeResponse::json({{"data", {{"success", nullptr}}}}), "true"},
        WakeRow{"zeroIsNotFalse", FakeResponse::json({{"success", 0}}), "true"},
        WakeRow{"noBody", FakeResponse::text({}, 200, "application/json"), "true"},
        WakeRow{"textBody", FakeResponse::text("awake"), "reply body: expected object, got string"},
        WakeRow{"httpFailure", FakeResponse::json({{"msg", "asleep"}}, 503), "HTTP 503 Service Unavailable"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
