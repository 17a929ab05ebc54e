/*
 * Runs the client's single-sign-on calls against a fake platform and compares how they end. A
 * prepared reply is queued for one method and path, the call is run to its end, and outcome()
 * folds success, an SsoError or another exception into one string that a table row can hold. The
 * reading of the configuration comes first, then the exchange of a code for tokens. Both parts
 * also look at the recorded requests, and the exchange at whether the client counts as logged in
 * afterwards.
 */
#include "login_fixture.h"

#include "base/net/transport_error.h"

namespace {

using client::Json;
using logintest::LoginFixture;
using support::await;
using support::FakeResponse;

// Both paths serve to queue a prepared reply and to find the recorded requests, so they have to
// match what the client calls, or the prepared reply stays unused.
const QString kConfigPath = QStringLiteral("/api/auth/sso-config");
const QString kCallbackPath = QStringLiteral("/api/auth/sso-callback");

// What a single-sign-on request ended with: the failure's text, "" for success.
template <typename T>
std::string outcome(QCoro::Task<T> task)
{
    // The prefix tells which catch clause took the failure, so a row can tell a refusal worded by
    // the sign-on code from an exception that merely passed through it. Something not derived from
    // std::exception escapes to the test framework.
    try {
        (void)await(std::move(task));
    } catch (const client::SsoError& e) {
        return "SsoError: " + e.message().toStdString();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "";
}

// A prepared reply and the beginning of the outcome it must give. As a prefix, "other: not JSON: "
// leaves the parser's own words open, while an empty text demands success.
struct ReplyRow {
    const char* name;
    FakeResponse reply;
    std::string expected;  // outcome()
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const ReplyRow& row, std::ostream* os) { *os << row.name; }

// With the status left at 200 a row tests how the body of an accepted reply is read; a row that
// names a status tests a refusal.
FakeResponse jsonText(const char* text, int status = 200)
{
    return FakeResponse::text(QByteArray(text), status, "application/json");
}

class SsoConfig : public LoginFixture, public testing::WithParamInterface<ReplyRow> {};

TEST_P(SsoConfig, IsReadOrRefusedWithItsText)
{
    // Queued before the call starts, because the call's own request has to meet it.
    cloud.failNext("GET", kConfigPath, GetParam().reply);
    const std::string got = outcome(tb->getSsoLoginConfig());
    // Cutting the outcome to the expected length makes this a prefix check. For a success row that
    // length is 0, and substr(0, 0) equals "" even for a failure, so the check below compares the
    // whole text.
    EXPECT_EQ(got.substr(0, GetParam().expected.size()), GetParam().expected);
    if (GetParam().expected.empty())
        EXPECT_EQ(got, "");
}

// The refusal rows fix which key gives the text: message, then msg, then error. A null message is
// passed over, but a blank one ends the search, so {"message":" ","msg":"hidden"} gives the
// general text and not "hidden".
INSTANTIATE_TEST_SUITE_P(
    Rows, SsoConfig,
    testing::Values(
        ReplyRow{"complete", jsonText(R"({"authUrl":" https://idp.test/auth ","clientId":" app "})"), ""},
        ReplyRow{"noClientId", jsonText(R"({"authUrl":"https://idp.test/auth","clientId":null})"),
                 "SsoError: SSO configuration lacks authUrl or clientId"},
        ReplyRow{"blankAuthUrl", jsonText(R"({"authUrl":"  ","clientId":"app"})"),
                 "SsoError: SSO configuration lacks authUrl or clientId"},
        ReplyRow{"messageFirst", jsonText(R"({"msg":"second","message":" first "})", 500), "SsoError: first"},
        ReplyRow{"msgWithoutMessage", jsonText(R"({"msg":"denied by policy"})", 500), "SsoError: denied by policy"},
        ReplyRow{"errorLast", jsonText(R"({"message":null,"error":"invalid_client"})", 400),
                 "SsoError: invalid_client"},
        ReplyRow{"blankMessage", jsonText(R"({"message":" ","msg":"hidden"})", 500), "SsoError: SSO request failed"},
        ReplyRow{"refusalNotObject", jsonText(R"(["x"])", 503), "SsoError: SSO request failed"},
        ReplyRow{"refusalWithoutBody", FakeResponse::text("", 502), "SsoError: SSO request failed"},
        ReplyRow{"okNotObject", jsonText(R"([1])"), "SsoError: SSO reply has a wrong format"},
        ReplyRow{"okEmpty", FakeResponse::text("", 200), "SsoError: SSO reply has a wrong format"},
        ReplyRow{"notUtf8", FakeResponse::text("{\"authUrl\":\"\xff\"}", 200, "application/json"),
                 "SsoError: SSO reply has a wrong format"},
        // The sign-in address: https, or http to loopback only.
        ReplyRow{"authUrlLoopbackHttp", jsonText(R"({"authUrl":"http://127.0.0.1:8080/auth","clientId":"app"})"), ""},
        ReplyRow{"authUrlRemoteHttp", jsonText(R"({"authUrl":"http://idp.test/auth?x=1","clientId":"app"})"),
                 "SsoError: The platform's sign-in address is not https: http://idp.test"},
        ReplyRow{"authUrlFile", jsonText(R"({"authUrl":"file:///etc/passwd","clientId":"app"})"),
                 "SsoError: The platform's sign-in address is not https: file:"},
        ReplyRow{"authUrlData", jsonText(R"({"authUrl":"data:text/html,<form>password</form>","clientId":"app"})"),
                 "SsoError: The platform's sign-in address is not https: data:"},
        ReplyRow{"authUrlWithoutHost", jsonText(R"({"authUrl":"https:/auth","clientId":"app"})"),
                 "SsoError: The platform's sign-in address is not https: https:"},
        // A body that is no JSON fails with the parser's own text, whatever its type says.
        ReplyRow{"notJson", FakeResponse::text("<html>oops</html>", 500, "text/html"),
                 "other: not JSON: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginFixture, SsoConfigIsTrimmedAndSentWithoutAToken)
{
    // With a session held, the empty X-Authorization header shows that the client leaves the token
    // off, not that it had none to send.
    installTokens();
    const auto config = await(tb->getSsoLoginConfig());
    EXPECT_EQ(config.authUrl, cloud.baseUrl().toString() + QStringLiteral("/fake-sso/authorize"));
    EXPECT_EQ(config.clientId, QStringLiteral("quorvane-desktop"));
    const auto sent = cloud.http().requestsTo(kConfigPath);
    // Has to stop the test, since sent[0] below would read past an empty list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].header("X-Authorization").isEmpty());
}

TEST_F(LoginFixture, SsoConfigFailsWithTheTransportTextWhenThePlatformIsDown)
{
    client::NetworkSettings down = settings.get();
    // The settings are copied, changed in this one field and put back whole. Nothing is expected
    // to listen on this loopback port, so the call ends without a reply.
    down.platformBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    settings.set(down);
    const auto failure = support::failureOf<client::TransportError>(tb->getSsoLoginConfig());
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->userText().isEmpty());
}

// The fake's pair, under the keys a row names.
FakeResponse pairReply(support::FakeCloud& cloud, const char* tokenKey, bool withRefresh)
{
    // A pair is issued anew for each reply. Without withRefresh the refreshToken key is absent,
    // not null.
    const auto pair = cloud.issueTokens();
    Json body = Json::object();
    body[tokenKey] = client::str(pair.token);
    if (withRefresh)
        body["refreshToken"] = client::str(pair.refreshToken);
    return FakeResponse::json(body);
}

TEST_F(LoginFixture, SsoExchangeTakesAccessTokenWhenTokenIsMissingOrBlank)
{
    // The first round has no token key, the second a token of two blanks; both must fall back to
    // accessToken. The client is the same, so the second exchange runs on top of the first one's
    // session.
    for (const bool blankToken : {false, true}) {
        auto reply = pairReply(cloud, "accessToken", true);
        if (blankToken) {
            // Parsing the finished reply and writing it again keeps the issued pair and adds just
            // the blank key.
            Json body = Json::parse(reply.body);
            body["token"] = "  ";
            reply = FakeResponse::json(body);
        }
        cloud.failNext("POST", kCallbackPath, reply);
        const auto auth = await(tb->loginFromSsoCode(QStringLiteral("c"), QStringLiteral("r")));
        EXPECT_EQ(auth.sub, QStringLiteral("engineer@example.com"));
        EXPECT_TRUE(tb->loggedIn());
        ASSERT_TRUE(tb->currentUser());
    }
}

TEST_F(LoginFixture, SsoExchangePostsTheCodeAndRedirectWithoutAToken)
{
    // As for the configuration, a held session gives the check for a missing header its meaning.
    installTokens();
    (void)await(tb->loginFromSsoCode(cloud.ssoCode, QStringLiteral("http://127.0.0.1:1/oauth-callback")));
    const auto sent = cloud.http().requestsTo(kCallbackPath);
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared, so an additional key fails the test as well as a missing one.
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"code":"sso-code","redirectUri":"http://127.0.0.1:1/oauth-callback"})"));
    // A prefix leaves room for a charset after the type.
    EXPECT_TRUE(sent[0].header("Content-Type").startsWith("application/json"));
    EXPECT_TRUE(sent[0].header("X-Authorization").isEmpty());
}

TEST_F(LoginFixture, SsoExchangeFailuresTable)
{
    struct Case {
        const char* name;
        FakeResponse reply;
        std::string expected;
    };
    // The rows built by tokens() carry this pair's good refresh token, so the access token alone
    // causes their failure.
    const auto pair = cloud.issueTokens();
    const auto tokens = [&](const QString& token) {
        Json body = Json::object();
        body["token"] = client::str(token);
        body["refreshToken"] = client::str(pair.refreshToken);
        return FakeResponse::json(body);
    };
    // The last two rows differ in where they fail: an expired token can still be decoded and ends
    // as an SsoError, while "opaque" cannot be decoded and its exception comes through as another
    // type.
    const Case cases[] = {
        {"refusedCode", support::FakeCloud::errorReply(401, 10, "Authentication failed"),
         "SsoError: Authentication failed"},
        {"msgOnRefusal", jsonText(R"({"msg":"code expired"})", 500), "SsoError: code expired"},
        {"noRefreshToken", pairReply(cloud, "token", false), "SsoError: SSO login reply lacks a token"},
        {"noToken", jsonText(R"({"refreshToken":"r"})"), "SsoError: SSO login reply lacks a token"},
        {"expiredToken", tokens(support::expiredJwt(clock.nowMs(), QStringLiteral("e"))),
         "SsoError: SSO login succeeded, but the local session is not valid"},
        {"notAJwt", tokens(QStringLiteral("opaque")), "other: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.failNext("POST", kCallbackPath, c.reply);
        const std::string got = outcome(tb->loginFromSsoCode(QStringLiteral("c"), QStringLiteral("r")));
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected);
        // The row holds just the prefix here, so the decoder's wording is searched for anywhere in
        // the rest.
        if (c.expected == "other: ")
            EXPECT_NE(got.find("Invalid token"), std::string::npos) << got;
        // The rows share one client, so a session left behind by one row would fail the following
        // ones too.
        EXPECT_FALSE(tb->loggedIn());
    }
}

}  // namespace
