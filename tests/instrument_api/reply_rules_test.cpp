// The reply conventions: each success rule over a table of replies, and the messages
// read from failed exchanges.

#include "api_fixture.h"

#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/common/api_utils.h"

namespace {

using apitest::ApiTest;
using apitest::failureText;
using client::HttpReply;
using client::TransportError;
using client::Json;

// The content type decides the decoding: under this one the body is parsed, so the rules see an
// object or a list.
HttpReply jsonReply(const char* body)
{
    return HttpReply::decode(200, "application/json", body);
}

// Under this type the body stays a single text, even if it looks like JSON. A rule then has to
// parse it itself or treat it as having no members.
HttpReply textReply(const char* body)
{
    return HttpReply::decode(200, "text/plain", body);
}

// ---- ApiError::tryFromResponse ----------------------------------------------------

struct LenientRow {
    const char* name;
    HttpReply reply;
    bool success;
    // Empty both for a success and for a refusal that gives no usable text; the flag above tells
    // the two apart.
    std::optional<QString> message;
};

class LenientRule : public testing::TestWithParam<LenientRow> {};

TEST_P(LenientRule, JudgesTheReply)
{
    const auto& row = GetParam();
    const auto error = client::ApiError::tryFromResponse(row.reply);
    // The function returns an error or nothing, so having no value is the success.
    EXPECT_EQ(!error.has_value(), row.success);
    if (error) {
        EXPECT_EQ(error->message, row.message);
    }
}

// Blanks round the code are cut, "0" counts like "200", and "success" in any case wins over a bad
// code such as 500. The integer 200 passes but the real number 200.0 does not. For a refusal the
// first text that isn't blank is taken: with "msg" a blank and "message" empty, " bad " from
// "error" becomes "bad". JSON sent as plain text is still parsed, while other text and an empty
// body are refusals without a message.
INSTANTIATE_TEST_SUITE_P(
    Replies, LenientRule,
    testing::Values(
        LenientRow{"codeWithBlanks", jsonReply(R"({"code":" 200 ","msg":"fail"})"), true, {}},
        LenientRow{"codeZero", jsonReply(R"({"code":"0"})"), true, {}},
        LenientRow{"numericCodeMixedCaseMsg", jsonReply(R"({"code":500,"msg":"  Success "})"), true, {}},
        LenientRow{"numericCode200", jsonReply(R"({"code":200})"), true, {}},
        LenientRow{"realCodeIsNot200", jsonReply(R"({"code":200.0})"), false, std::nullopt},
        LenientRow{"refusalCarriesTrimmedMsg", jsonReply(R"({"code":"500","msg":"  denied  "})"), false,
                   QStringLiteral("denied")},
        LenientRow{"messageFromLaterMembers", jsonReply(R"({"code":"500","msg":" ","message":"","error":" bad "})"),
                   false, QStringLiteral("bad")},
        LenientRow{"jsonSentAsText", textReply(R"( {"code":"200"} )"), true, {}},
        LenientRow{"plainText", textReply("Internal error"), false, std::nullopt},
        LenientRow{"emptyBody", textReply(""), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The exact rules: code "200" as text; msg "success" in any case or exactly ------

struct ExactRow {
    const char* name;
    HttpReply reply;
    bool codeOrAnyCaseSuccess;
    bool codeOrExactSuccess;
    bool codeOnly;
};

class ExactRules : public testing::TestWithParam<ExactRow> {};

// All three rules judge the same reply, so a change that makes one of them behave like another
// shows up in a row where they differ.
TEST_P(ExactRules, JudgeTheReply)
{
    const auto& row = GetParam();
    EXPECT_EQ(client::hasExactCodeOrSuccessInAnyCase(row.reply), row.codeOrAnyCaseSuccess);
    EXPECT_EQ(client::hasExactCodeOrExactSuccess(row.reply), row.codeOrExactSuccess);
    EXPECT_EQ(client::hasExactCode(row.reply), row.codeOnly);
}

// These rules are stricter than the lenient one above. They trim nothing, so " 200" and "success "
// fail, and they accept neither a numeric 200 nor the code "0". Only the texts "success" and
// "SUCCESS" separate them: the first fails by code alone, the second passes just where case is
// ignored. Plain text has no members and fails everywhere.
INSTANTIATE_TEST_SUITE_P(
    Replies, ExactRules,
    testing::Values(ExactRow{"textCode200", jsonReply(R"({"code":"200","msg":"fail"})"), true, true, true},
                    ExactRow{"numericCode200", jsonReply(R"({"code":200})"), false, false, false},
                    ExactRow{"codeWithBlanks", jsonReply(R"({"code":" 200"})"), false, false, false},
                    ExactRow{"codeZero", jsonReply(R"({"code":"0"})"), false, false, false},
                    ExactRow{"exactSuccess", jsonReply(R"({"code":"500","msg":"success"})"), true, true, false},
                    ExactRow{"upperCaseSuccess", jsonReply(R"({"code":"500","msg":"SUCCESS"})"), true, false, false},
                    ExactRow{"successWithBlank", jsonReply(R"({"msg":"success "})"), false, false, false},
                    ExactRow{"plainText", textReply("success"), false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- getRpcError ------------------------------------------------------------------

struct MessageRow {
    const char* name;
    HttpReply reply;
    // Empty when the reply offers no text, so that a caller can fall back on something else.
    std::optional<QString> message;
};

class RpcErrorMessage : public testing::TestWithParam<MessageRow> {};

TEST_P(RpcErrorMessage, ReadsTheReplyCarriedByTheFailure)
{
    const auto& row = GetParam();
    // The failure has a text of its own, "HTTP 500", which must never be returned here. Just the
    // attached reply is searched.
    const TransportError failure(TransportError::Kind::status, QStringLiteral("HTTP 500"), QUrl(), row.reply);
    EXPECT_EQ(client::getRpcError(failure), row.message);
}

// The relay's sentence is removed and its quoted part kept, but only when it fills the whole
// message: with a second line after it the text stays as it is. A message in the outer object wins
// over one inside "response", which is still searched if the outer has none. The number 42 becomes
// "42". Blank messages, plain text and lists give nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, RpcErrorMessage,
    testing::Values(
        MessageRow{"relayedCommandFailure",
                   jsonReply(R"({"message":"Failed to process rpc command: \"Target 4 not found\""})"),
                   QStringLiteral("Target 4 not found")},
        MessageRow{"patternIsOneLine", jsonReply(R"({"msg":"Failed to process rpc command: \"a\"\nmore"})"),
                   QStringLiteral("Failed to process rpc command: \"a\"\nmore")},
        MessageRow{"innerResponseError", jsonReply(R"({"status":500,"response":{"error":"  no route  "}})"),
                   QStringLiteral("no route")},
        MessageRow{"outerBeatsInner", jsonReply(R"({"msg":"outer","response":{"msg":"inner"}})"),
                   QStringLiteral("outer")},
        MessageRow{"numberMessage", jsonReply(R"({"msg":42})"), QStringLiteral("42")},
        MessageRow{"noMessage", jsonReply(R"({"code":"500","msg":"   "})"), std::nullopt},
        MessageRow{"plainText", textReply("Bad Gateway"), std::nullopt},
        MessageRow{"listBody", jsonReply(R"(["msg"])"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a reply there is nothing to read, whether the exchange timed out or no transport
// existed.
TEST(RpcErrorMessage, FailuresWithoutAReplyGiveNothing)
{
    const TransportError timeout(TransportError::Kind::timeout, QStringLiteral("late"), QUrl());
    EXPECT_EQ(client::getRpcError(timeout), std::nullopt);
    EXPECT_EQ(client::getRpcError(client::NoTransportError()), std::nullopt);
    // An error value made from the same exception isn't empty: it falls back on the exception's
    // own text.
    EXPECT_EQ(client::ApiError::fromException(timeout).message, QStringLiteral("late"));
}

// ---- saveDeviceAttributes: exact code, or "success" in any case --------------------

struct SaveRow {
    const char* name;
    support::FakeResponse reply;
    bool local;
    // Also settles whether a failure is logged, since the test expects a log line exactly when
    // this is false.
    bool saved;
};

class SaveAttributes : public ApiTest, public testing::WithParamInterface<SaveRow> {};

// A refusal, an HTTP failure and a missing connection must all end in the same false, without an
// exception.
TEST_P(SaveAttributes, ReportsAFlagAndNeverThrows)
{
    const auto& row = GetParam();
    instrument.onRpc(QStringLiteral("wySetAttributes"), row.reply);
    if (!row.local)
        api.rebase(QString());
    EXPECT_EQ(support::await(api.saveDeviceAttributes(Json{{"pwm", 2500}})), row.saved);
    // Checked in both directions: a failed save has to be logged, and a successful one must not
    // leave this line behind.
    EXPECT_EQ(logs.contains(QStringLiteral("saveDeviceAttributes请求失败: ")), !row.saved);
}

// Case is ignored in "msg" but blanks are not, so "SUCCESS" saves and " success" doesn't. The code
// must be the text "200"; the number 200 and "0" are not enough. With HTTP status 500 even the
// message "success" counts as a failure, because the status is judged before the body.
INSTANTIATE_TEST_SUITE_P(
    Replies, SaveAttributes,
    testing::Values(SaveRow{"textCode200", support::FakeResponse::json({{"code", "200"}}), true, true},
                    SaveRow{"upperCaseSuccess", support::FakeResponse::json({{"code", "500"}, {"msg", "SUCCESS"}}), true,
                            true},
                    SaveRow{"numericCode", support::FakeResponse::json({{"code", 200}}), true, false},
                    SaveRow{"codeZeroIsNotEnough", support::FakeResponse::json({{"code", "0"}, {"msg", "ok"}}), true,
                            false},
                    SaveRow{"msgIsNotTrimmed", support::FakeResponse::json({{"code", "500"}, {"msg", " success"}}),
                            true, false},
                    SaveRow{"plainText", support::FakeResponse::text("done"), true, false},
                    SaveRow{"httpFailure", support::FakeResponse::json({{"msg", "success"}}, 500), true, false},
                    SaveRow{"noTransport", support::FakeResponse::json({{"code", "200"}}), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Commands: an explicit refusal fails ------------------------------------------

struct CommandRow {
    const char* name;
    support::FakeResponse reply;
    const char* failure;  // "" when the command counts as done
};

class CommandReply : public ApiTest, public testing::WithParamInterface<CommandRow> {};

// Two different commands share each reply, to show that the rule belongs to the common path and
// not to one of them.
TEST_P(CommandReply, RefusalIsNeverDone)
{
    const auto& row = GetParam();
    instrument.onRpc(QStringLiteral("reboot"), row.reply);
    instrument.onRpc(QStringLiteral("setDeviceName"), row.reply);
    // The helper gives an empty text when nothing was thrown, so one comparison covers both
    // success and failure.
    EXPECT_EQ(failureText(api.reboot()), row.failure);
    EXPECT_EQ(failureText(api.setDeviceName(QStringLiteral("N"))), row.failure);
    // Tests the first character, which is zero for an empty text, so the log is checked only for
    // rows that expect a failure. A line from either command is enough.
    if (*row.failure) {
        EXPECT_TRUE(logs.contains(QStringLiteral("rpc-error-response: ")));
    }
}

// Here silence means consent: a reply without code and message, or a plain text, counts as done.
// Only a bad code without "success" refuses, as text or as a number. The exception then carries
// "msg", freed from the relay's sentence where there is one, or a standard text if it is missing.
// That text comes from the string table, so the row relies on the English one being active. An
// HTTP failure reports its status line and ignores the "x" in its body.
INSTANTIATE_TEST_SUITE_P(
    Replies, CommandReply,
    testing::Values(
        CommandRow{"textSuccess", support::FakeResponse::json({{"code", "200"}, {"msg", "success"}}), ""},
        CommandRow{"numericCode", support::FakeResponse::json({{"code", 200}, {"msg", "ok"}}), ""},
        CommandRow{"codeZero", support::FakeResponse::json({{"code", "0"}, {"msg", "whatever"}}), ""},
        CommandRow{"onlyMsgSuccess", support::FakeResponse::json({{"code", "500"}, {"msg", "Success"}}), ""},
        CommandRow{"noVerdictInReply", support::FakeResponse::json({{"data", Json::object()}}), ""},
        CommandRow{"plainText", support::FakeResponse::text("OK"), ""},
        CommandRow{"refusedWithMsg", support::FakeResponse::json({{"code", "500"}, {"msg", "denied"}}), "denied"},
        CommandRow{"refusedNumeric", support::FakeResponse::json({{"code", 403}, {"msg", "locked"}}), "locked"},
        CommandRow{"refusedWithoutMsg", support::FakeResponse::json({{"code", "500"}}),
                   "The instrument refused the request"},
        CommandRow{"relayedRefusal",
                   support::FakeResponse::json({{"code", "500"}, {"msg", "Failed to process rpc command: \"busy\""}}),
                   "busy"},
        CommandRow{"httpStatus", support::FakeResponse::json({{"msg", "x"}}, 404), "HTTP 404 Not Found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiTest, RefusedChangeOfTheClockFails)
{
    instrument.onRpc(QStringLiteral("setSysTime"),
                     support::FakeResponse::json({{"code", "500"}, {"msg", "denied"}, {"data", nullptr}}));
    EXPECT_EQ(failureText(api.syncSysTimeWithLocalNow()), "denied");
    // The reply is logged in full although the command was refused, and null members stay visible.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral(R"(setSysTime: {"code":"500","msg":"denied","data":null})")));
    // The clock is read a second time here, so the line matches only if its time hasn't moved
    // since the command was sent.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("rpc-error-request: {method: setSysTime, params: {dateTime: ")
                                      + QString::number(clock.nowMs()) + QStringLiteral("}}")));
    EXPECT_TRUE(logs.contains(QStringLiteral("rpc-error-response: ")));
}

// ---- Small helpers ----------------------------------------------------------------

TEST(SafeParse, DecodesOnlyJsonLookingText)
{
    // Blanks round the text don't stop it from being decoded.
    EXPECT_EQ(client::safeParse(Json("  {\"a\": 1}  ")), (Json{{"a", 1}}));
    // A text that starts like a list but doesn't parse comes back unchanged, and nothing is
    // thrown.
    EXPECT_EQ(client::safeParse(Json("[1, 2")), Json("[1, 2"));
    EXPECT_EQ(client::safeParse(Json("hello")), Json("hello"));
    // A value that isn't a text has nothing to decode and passes through.
    EXPECT_EQ(client::safeParse(Json(5)), Json(5));
}

TEST(NumToString, DropsTrailingZeros)
{
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(2.50), QStringLiteral("2.5"));
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(3.0), QStringLiteral("3"));
    // Zeros may be dropped only after a decimal point. Cutting them from a whole number would turn
    // 100 into 1.
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(qint64(100)), QStringLiteral("100"));
    // The second argument limits the decimals and does not pad them: 0.1 with three stays "0.1",
    // and 1.23456 with two is cut to "1.23".
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(0.1, 3), QStringLiteral("0.1"));
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(1.23456, 2), QStringLiteral("1.23"));
    // With two decimals this would be "100.00". The point and the zeros behind it go, but those
    // before it must stay.
    EXPECT_EQ(client::numToStringWithoutTrailingZeros(100.0, 2), QStringLiteral("100"));
}

TEST(ShortId, PrefixTimeAndFourRandomCharacters)
{
    // A fixed time makes the middle part of the id predictable; just the last part is random.
    support::FakeClock clock(1'700'000'000'000);
    const QString id = client::generateShortId(client::ShortIdType::point, clock);
    // The time goes into the id in base 36, which keeps it short.
    const QString time = QString::number(1'700'000'000'000LL, 36);
    ASSERT_TRUE(id.startsWith(QStringLiteral("pt-") + time)) << id.toStdString();
    // The 3 is the length of "pt-". What is left after the prefix and the time is the random part.
    const QString random = id.mid(3 + time.size());
    EXPECT_EQ(random.size(), 4);
    bool ok = false;
    // Reading it as a base 36 number shows that it is made of digits and letters. Four such
    // characters stay below 1,679,616, so an int can't overflow and a failure means a wrong
    // character.
    random.toInt(&ok, 36);
    EXPECT_TRUE(ok);
    // The type changes just the prefix that is checked here; the random ending makes comparing
    // whole ids useless.
    EXPECT_TRUE(client::generateShortId(client::ShortIdType::project, clock).startsWith(QStringLiteral("mp-")));
    EXPECT_TRUE(client::generateShortId(client::ShortIdType::id, clock).startsWith(QStringLiteral("id-")));
}

}  // namespace
