/*
 * Checks how a failure of any kind becomes a ThingsboardError, and how that error reads its code,
 * its JSON and its text form. Each conversion row makes an exception pointer, passes it to
 * toThingsboardError and compares message, code and status. The rows together pin an order of
 * precedence: what the reply body says comes first, then the reply's own status and status text,
 * then fixed wording. A failure that is already a ThingsboardError keeps what it holds, and the
 * later tests cover its stack trace, its cause and its refresh flag.
 */
#include "base/net/transport_error.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/error/to_thingsboard_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace {

using client::HttpReply;
using client::TransportError;
using cloud::ThingsboardError;
using Code = cloud::ThingsBoardErrorCode;
using client::Json;

// Builds the failure for a reply that arrived with a bad status. The fixed text "bad status" turns
// up in none of the expected messages, so a row would fail if the conversion fell back to it.
// Leaving out statusText stands for a server that sent no reason.
TransportError statusFailure(int status, Json body, QString statusText = {})
{
    HttpReply reply;
    reply.status = status;
    reply.reason = std::move(statusText);
    reply.body = std::move(body);
    return TransportError(TransportError::Kind::status, QStringLiteral("bad status"), QUrl(), reply);
}

// The conversion takes an exception pointer. Taking the parameter as a TransportError matters,
// since make_exception_ptr stores the static type it is given, and KeepsCauseAndStackTrace later
// catches that type.
std::exception_ptr failureOf(TransportError failure) { return std::make_exception_ptr(std::move(failure)); }

// One row of the conversion table. An empty optional is an expectation too: the converted error
// must then have no such value.
struct ConversionCase {
    const char* name;
    // A function, so the exception is made when the row runs and not when the table is built.
    std::function<std::exception_ptr()> failure;
    std::optional<QString> message;
    std::optional<Code> code;
    std::optional<int> status;
};

// GoogleTest finds this by argument lookup and prints the name; without it a failing row would be
// shown as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ToThingsboardError : public testing::TestWithParam<ConversionCase> {};

TEST_P(ToThingsboardError, Converts)
{
    const auto& c = GetParam();
    const ThingsboardError e = cloud::toThingsboardError(c.failure());
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.errorCode, c.code);
    EXPECT_EQ(e.status, c.status);
    // Holds for all rows, including those that start from a ThingsboardError with no trace set:
    // the conversion fills one in.
    EXPECT_TRUE(e.stackTrace.has_value());
}

// Parses the text, giving a structured body. Json("...") in the rows is different: it makes a JSON
// string, which stands for a body that arrived as plain text.
Json obj(const char* text) { return Json::parse(text); }

// The code comes from the body's errorCode if there is one, else from the status. With status 401,
// errorCode 11 gives jwtTokenExpired, but a body without a code gives authentication. A status in
// the body beats that of the reply, even as text: reply 400 with "status":"403" ends as 403 and
// permissionDenied. A body with no usable text yields "status: reason", with Unknown for a missing
// reason, as in "503: Unknown"; an object without any message gives "Unknown error" instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToThingsboardError,
    testing::Values(
        ConversionCase{"NotFoundBody",
                       [] {
                           // Status and errorCode agree here, so this is the plain case where each
                           // field is simply taken over.
                           return failureOf(statusFailure(
                               404, obj(R"({"message":"Device not found","status":404,"errorCode":32})")));
                       },
                       QStringLiteral("Device not found"), Code::itemNotFound, 404},
        ConversionCase{"ExpiredTokenBody",
                       [] { return failureOf(statusFailure(401, obj(R"({"message":"Token has expired","errorCode":11})"))); },
                       QStringLiteral("Token has expired"), Code::jwtTokenExpired, 401},
        ConversionCase{"AuthenticationCode",
                       [] { return failureOf(statusFailure(401, obj(R"({"message":"Bad","errorCode":10})"))); },
                       QStringLiteral("Bad"), Code::authentication, 401},
        ConversionCase{"CodeFromStatusWhenBodyHasNone",
                       [] { return failureOf(statusFailure(401, obj(R"({"message":"Bad"})"))); },
                       QStringLiteral("Bad"), Code::authentication, 401},
        ConversionCase{"HtmlPageFromProxy",
                       [] {
                           // A text body that is not JSON becomes the message itself, with the
                           // blanks and line breaks around it trimmed. It is preferred to the
                           // status text, which is why the tags appear in the expected message.
                           return failureOf(statusFailure(
                               502, Json("\n  <html><body>Bad Gateway</body></html>\n"), QStringLiteral("Bad Gateway")));
                       },
                       QStringLiteral("<html><body>Bad Gateway</body></html>"), Code::general, 502},
        ConversionCase{"PlainText400",
                       [] { return failureOf(statusFailure(400, Json("name must not be blank"))); },
                       QStringLiteral("name must not be blank"), Code::badRequestParams, 400},
        ConversionCase{"EmptyBody",
                       [] { return failureOf(statusFailure(500, Json(), QStringLiteral("Internal Server Error"))); },
                       QStringLiteral("500: Internal Server Error"), Code::general, 500},
        ConversionCase{"BlankTextBodyWithoutStatusText",
                       [] { return failureOf(statusFailure(503, Json("   "))); },
                       QStringLiteral("503: Unknown"), Code::general, 503},
        ConversionCase{"JsonTextBody",
                       [] { return failureOf(statusFailure(403, Json(R"({"msg":"no access"})"))); },
                       QStringLiteral("no access"), Code::permissionDenied, 403},
        ConversionCase{"JsonListBodyIsNotAnError",
                       [] { return failureOf(statusFailure(429, obj("[1,2]"), QStringLiteral("Too Many Requests"))); },
                       QStringLiteral("429: Too Many Requests"), Code::tooManyRequests, 429},
        ConversionCase{"ErrorAndPath",
                       [] {
                           // With no message key, error and path are joined into "Path '/api/x':
                           // Internal". The status is taken from the reply, as the body has none.
                           return failureOf(statusFailure(
                               500, obj(R"({"error":"Internal","path":"/api/x","timestamp":"2024-01-01T00:00:00Z"})")));
                       },
                       QStringLiteral("Path '/api/x': Internal"), Code::general, 500},
        ConversionCase{"BodyWithoutText",
                       [] { return failureOf(statusFailure(400, obj(R"({"timestamp":1700000000000,"errorCode":31})"))); },
                       QStringLiteral("Unknown error"), Code::badRequestParams, 400},
        ConversionCase{"BodyStatusWinsOverReplyStatus",
                       [] { return failureOf(statusFailure(400, obj(R"({"message":"m","status":"403"})"))); },
                       QStringLiteral("m"), Code::permissionDenied, 403},
        ConversionCase{"ConnectionRefused",
                       [] {
                           // No reply means no status. The transport's own text is replaced by one
                           // fixed message, the same for a refused and a lost connection.
                           return failureOf(TransportError(TransportError::Kind::connectFailed,
                                                           QStringLiteral("Connection refused"), QUrl()));
                       },
                       QStringLiteral("Unable to connect"), Code::general, std::nullopt},
        ConversionCase{"ConnectionLost",
                       [] {
                           return failureOf(TransportError(TransportError::Kind::connectionLost,
                                                           QStringLiteral("Remote host closed"), QUrl()));
                       },
                       QStringLiteral("Unable to connect"), Code::general, std::nullopt},
        ConversionCase{"TimeOut",
                       [] {
                           // Unlike the two connection failures above, a timeout keeps the text it
                           // was raised with.
                           return failureOf(
                               TransportError(TransportError::Kind::timeout, QStringLiteral("Request timed out"), QUrl()));
                       },
                       QStringLiteral("Request timed out"), Code::general, std::nullopt},
        ConversionCase{"InterceptorRefusal",
                       [] {
                           // An error with neither code nor status stays without a code; general
                           // is not filled in. Compare ErrorWithStatusOnlyGetsCode, where the
                           // status 404 is enough to derive itemNotFound.
                           return std::make_exception_ptr(ThingsboardError(QStringLiteral("Unauthorized!"), std::nullopt));
                       },
                       QStringLiteral("Unauthorized!"), std::nullopt, std::nullopt},
        ConversionCase{"AlreadyAnError",
                       [] {
                           return std::make_exception_ptr(
                               ThingsboardError(QStringLiteral("Session expired!"), Code::jwtTokenExpired));
                       },
                       QStringLiteral("Session expired!"), Code::jwtTokenExpired, std::nullopt},
        ConversionCase{"ErrorWithStatusOnlyGetsCode",
                       [] { return std::make_exception_ptr(ThingsboardError(QStringLiteral("m"), std::nullopt, 404)); },
                       QStringLiteral("m"), Code::itemNotFound, 404},
        ConversionCase{"AnyOtherFailure",
                       [] { return std::make_exception_ptr(std::runtime_error("boom")); },
                       QStringLiteral("boom"), Code::general, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A trace that is already set must survive, or converting an error twice would replace the place
// where it first arose.
TEST(ToThingsboardError, KeepsCauseAndStackTrace)
{
    ThingsboardError held(QStringLiteral("m"), Code::general);
    held.stackTrace = QStringLiteral("earlier");
    EXPECT_EQ(cloud::toThingsboardError(std::make_exception_ptr(held)).stackTrace, QStringLiteral("earlier"));

    const auto e = cloud::toThingsboardError(failureOf(statusFailure(500, Json())));
    // Must stop the test when there is no cause: rethrowing a null exception pointer is undefined
    // behaviour.
    ASSERT_TRUE(e.cause);
    EXPECT_THROW(std::rethrow_exception(e.cause), TransportError);
}

// A refusal may carry nothing but the request to refresh the token. The conversion must pass the
// flag on and must not invent a message or code for it.
TEST(ToThingsboardError, RefusalAskingForRefreshKeepsItsFlag)
{
    ThingsboardError refusal;
    refusal.needsTokenRefresh = true;
    const auto e = cloud::toThingsboardError(std::make_exception_ptr(refusal));
    EXPECT_TRUE(e.needsTokenRefresh);
    EXPECT_FALSE(e.message.has_value());
    EXPECT_FALSE(e.errorCode.has_value());
}

// The input is a Json and not an int, because the reader has to cope with text, null and booleans
// as well.
struct CodeCase {
    Json value;
    Code expected;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.value.dump(); }

class ErrorCodeFromInt : public testing::TestWithParam<CodeCase> {};

TEST_P(ErrorCodeFromInt, Reads)
{
    EXPECT_EQ(cloud::thingsBoardErrorCodeFromInt(GetParam().value), GetParam().expected);
}

// A number in text counts as that number, and a fraction is cut off: 11.7 becomes 11, which is
// jwtTokenExpired. Numbers without a code (99) and values that are not numbers ("abc", null, true)
// give general instead of failing. There is no name function, so the tests are numbered from 0 in
// table order and a row added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorCodeFromInt,
                         testing::Values(CodeCase{Json(32), Code::itemNotFound}, CodeCase{Json("32"), Code::itemNotFound},
                                         CodeCase{Json(35), Code::versionConflict},
                                         CodeCase{Json(11.7), Code::jwtTokenExpired},
                                         CodeCase{Json(99), Code::general}, CodeCase{Json("abc"), Code::general},
                                         CodeCase{Json(), Code::general}, CodeCase{Json(true), Code::general},
                                         CodeCase{Json(46), Code::database}));

// The error field is filled from "code" if present and from "error" otherwise, so "E1" wins over
// "x" in the first reply. The second shows that "msg" serves as the message key too, and that its
// blanks are trimmed: " m2 " gives "m2".
TEST(ThingsboardError, FromJsonTakesCauseFromCodeThenError)
{
    auto e = ThingsboardError::fromJson(Json::parse(R"({"message":"m","code":"E1","error":"x"})"));
    EXPECT_EQ(e.error, Json("E1"));
    e = ThingsboardError::fromJson(Json::parse(R"({"msg":" m2 ","error":"x"})"));
    EXPECT_EQ(e.message, QStringLiteral("m2"));
    EXPECT_EQ(e.error, Json("x"));
    // Reading alone does not make up a code; falling back to general is left to the conversion.
    EXPECT_FALSE(e.errorCode.has_value());
}

// Absent fields are printed as null, not left out. The stack trace is different: it is added on a
// new line if set, and otherwise adds nothing.
TEST(ThingsboardError, TextForm)
{
    EXPECT_EQ(ThingsboardError().toString(), QStringLiteral("ThingsboardError: message: [null], errorCode: null, status: null"));
    ThingsboardError e(QStringLiteral("gone"), Code::itemNotFound, 404);
    e.stackTrace = QStringLiteral("#0 here");
    EXPECT_EQ(e.toString(), QStringLiteral("ThingsboardError: message: [gone], errorCode: ThingsBoardErrorCode.itemNotFound, "
                                           "status: 404\n#0 here"));
}

}  // namespace
