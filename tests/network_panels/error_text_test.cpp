// The toast text of a failed panel call, for the bodies an instrument sends back.

#include "base/net/transport_error.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace networktest {
namespace {

using client::HttpReply;
using client::Json;
using client::TransportError;

// Checks how a caught failure becomes text for a toast or a log. Two helpers build replies and
// transport failures around a JSON body; each table row holds a lambda that throws, and the test
// runs it, catches std::exception and compares the text. The functions under test therefore get
// only the base class and must find the details of the failure themselves. The panel table ends in
// a fallback given by the caller, the cloud table in the exception's own message.
HttpReply replyWith(Json body, int status = 500)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// The message is what the text falls back to when the body yields none, so a row can pass a blank
// one to reach the step after that.
TransportError httpFailure(Json body, const char* message = "HTTP 500 Internal Server Error")
{
    return TransportError(TransportError::Kind::status, QString::fromUtf8(message),
                          QUrl(QStringLiteral("http://127.0.0.1:9/api/rpc")), replyWith(std::move(body)));
}

struct ErrorCase {
    const char* name;
    // Throws rather than holding an exception object, so each row raises its own concrete type and
    // nothing is sliced.
    std::function<void()> raise;
    const char* shown;
};

class PanelErrorText : public testing::TestWithParam<ErrorCase> {};

TEST_P(PanelErrorText, ReadsTheBodyThenTheFailureThenFallsBack)
{
    try {
        GetParam().raise();
        FAIL() << "nothing raised";
    } catch (const std::exception& e) {
        EXPECT_EQ(client::panelErrorText(e, QStringLiteral("failed")), QString::fromUtf8(GetParam().shown));
    }
}

// A blank text counts as absent: "   " in "msg" leads on to "inner", and a blank failure message
// leads to "failed". The message of a plain runtime_error is not shown, and neither is that of a
// refusal without "msg". Passwords are masked even inside a "msg" string.
INSTANTIATE_TEST_SUITE_P(
    Bodies, PanelErrorText,
    testing::Values(
        ErrorCase{"MsgTrimmed", [] { throw httpFailure({{"msg", "  busy  "}}); }, "busy"},
        ErrorCase{"MsgUnderResponse", [] { throw httpFailure({{"response", {{"msg", "inner"}}}}); }, "inner"},
        ErrorCase{"BlankMsgFallsToResponse",
                  [] { throw httpFailure({{"msg", "   "}, {"response", {{"msg", "inner"}}}}); }, "inner"},
        // One rule for the app: "message" and "error" are read too.
        ErrorCase{"MessageMember", [] { throw httpFailure({{"message", "other"}}); }, "other"},
        ErrorCase{"ObjectWithoutMessage", [] { throw httpFailure({{"code", 500}}); }, "HTTP 500 Internal Server Error"},
        ErrorCase{"NotAnObject", [] { throw httpFailure(Json("gateway down")); }, "HTTP 500 Internal Server Error"},
        ErrorCase{"NotAnObjectBlankMessage", [] { throw httpFailure(Json("gateway down"), "  "); }, "failed"},
        ErrorCase{"NoReplyAtAll",
                  [] {
                      // Built without a reply, so there is no body to read and the message is used
                      // directly.
                      throw TransportError(TransportError::Kind::connectFailed, QStringLiteral("Connection refused"),
                                           QUrl(QStringLiteral("http://127.0.0.1:9/api/rpc")));
                  },
                  "Connection refused"},
        ErrorCase{"Refusal", [] { throw client::RpcRefusedError(replyWith({{"code", "500"}, {"msg", "denied"}}, 200)); },
                  "denied"},
        ErrorCase{"RefusalWithoutMessage", [] { throw client::RpcRefusedError(replyWith({{"code", "500"}}, 200)); },
                  "failed"},
        ErrorCase{"NoRoute", [] { throw client::NoTransportError(); }, "failed"},
        ErrorCase{"ReplyThatDoesNotParse", [] { throw std::runtime_error("missing key \"data\""); }, "failed"},
        ErrorCase{"SecretsMasked", [] { throw httpFailure({{"msg", "bad {\"password\": \"hunter2\"}"}}); },
                  "bad {\"password\": \"***\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cloud connection form's log text: the body's "msg", else the body, else the
// failure's message.
class CloudErrorText : public testing::TestWithParam<ErrorCase> {};

TEST_P(CloudErrorText, ReadsTheBodyAsItCame)
{
    try {
        GetParam().raise();
        FAIL() << "nothing raised";
    } catch (const std::exception& e) {
        EXPECT_EQ(client::cloudErrorText(e), QString::fromUtf8(GetParam().shown));
    }
}

// Here a body that is a plain string is shown, where the panel text skips it. A body without "msg"
// is written out whole with its password masked, a null body counts as none, and the runtime_error
// that gives "failed" in a panel shows its own message.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CloudErrorText,
    testing::Values(
        ErrorCase{"PlainText", [] { throw httpFailure(Json("flash error")); }, "flash error"},
        ErrorCase{"JsonWithMsg", [] { throw httpFailure({{"code", 500}, {"msg", "flash busy"}}); }, "flash busy"},
        ErrorCase{"JsonWithoutMsg", [] { throw httpFailure({{"code", 500}, {"password", "p"}}); },
                  R"({"code":500,"password":"***"})"},
        ErrorCase{"NoBody", [] { throw httpFailure(Json()); }, "HTTP 500 Internal Server Error"},
        ErrorCase{"OtherFailure", [] { throw std::runtime_error("missing key \"data\""); }, "missing key \"data\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace networktest
