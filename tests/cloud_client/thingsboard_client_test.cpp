/*
 * Drives the cloud client against a fake HTTP server, a fake token store and a clock advanced by
 * hand. A typical test routes the replies, seeds a token pair, awaits a client call and then
 * compares what the client holds, what the store holds and which requests the server recorded.
 * userLoaded counts the notifications to the owner; they arrive through the event loop, so tests
 * run processEvents before reading the final count. Where a call must be interrupted, its task is
 * kept and waitUntil confirms that the request has reached the server before the clock, the
 * session or the client changes.
 */
#include "cloud_fixture.h"

#include "base/log.h"
#include "cloud/jwt.h"
#include "support/english_texts.h"
#include "support/log_capture.h"

#include <QTcpServer>

#include <functional>
#include <ostream>

namespace {

using cloud::ThingsboardError;
using cloud_client_test::CloudFixture;
using cloud_client_test::kJwtKey;
using cloud_client_test::kRefreshKey;
using client::Json;
using support::await;
using support::failureOf;
using support::FakeResponse;

// none leaves the key out of the store. garbage cannot be decoded at all, while expired decodes
// and is merely too old.
enum class Stored { none, valid, expired, garbage };

struct InitCase {
    const char* name;
    Stored access;
    Stored refresh;
    int refreshStatus;  // what the token endpoint answers
    // Zero both when the access token is still good and when the refresh token has itself expired:
    // a refresh that cannot succeed is not attempted.
    int tokenRequests;
    bool loggedIn;
    // "stored-access" means the stored token was used as it was, "access-1" that the token
    // endpoint issued a new one.
    const char* heldAccess;  // jti of the access token held afterwards
    const char* failure;     // message init fails with, or nullptr
    bool sessionKept = false;  // logged out for now, the stored pair kept for a retry
};

void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because the fixture already brings the gtest Test base; TestWithParam
// would add a second one.
class Init : public CloudFixture, public testing::WithParamInterface<InitCase> {
protected:
    // An empty optional means the key is not written at all, which is a different state from a
    // stored empty string.
    std::optional<QString> stored(Stored kind, const QString& name) const
    {
        switch (kind) {
        case Stored::none: return std::nullopt;
        case Stored::valid: return valid(name);
        case Stored::expired: return expired(name);
        case Stored::garbage: return QStringLiteral("not-a-jwt");
        }
        // Reached only for a value outside the enum; it keeps every path returning.
        return std::nullopt;
    }
};

TEST_P(Init, RestoresTheStoredLogin)
{
    const auto& c = GetParam();
    // Any status but 200 answers with the message "down". The failing rows expect that same word,
    // which shows that the platform's own text reaches the caller of init.
    if (c.refreshStatus == 200)
        serveRefresh();
    else
        server.route("POST", QStringLiteral("/api/auth/token"), FakeResponse::json(Json::parse(R"({"message":"down"})"), c.refreshStatus));
    // Written straight into the store instead of through holdTokens, so init has to find the
    // tokens by itself.
    if (auto a = stored(c.access, QStringLiteral("stored-access")))
        secure.values.insert(kJwtKey, *a);
    if (auto r = stored(c.refresh, QStringLiteral("stored-refresh")))
        secure.values.insert(kRefreshKey, *r);

    support::ConsoleCapture console;
    if (c.failure) {
        const auto failure = failureOf<ThingsboardError>(client->init());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, QString::fromUtf8(c.failure));
    } else {
        EXPECT_NO_THROW(await(client->init()));
    }
    (void)console.take();
    // Delivers the queued notification; without this the count below would be read too early.
    support::processEvents();

    EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/token")), c.tokenRequests);
    EXPECT_EQ(client->isJwtTokenValid(), c.loggedIn);
    // One notification is expected even when nothing was stored, so the owner learns that init
    // ended logged out.
    EXPECT_EQ(userLoaded, c.sessionKept ? 0 : 1) << "only a change of the login tells the owner";
    EXPECT_FALSE(client->refreshTokenPending());
    // The comparisons use fixed names, so a row with sessionKept must store an expired access
    // token and a valid refresh token. They also rely on the helpers giving the same text for the
    // same name each time.
    if (c.sessionKept) {
        EXPECT_EQ(secure.values.value(kJwtKey), expired(QStringLiteral("stored-access")));
        EXPECT_EQ(secure.values.value(kRefreshKey), valid(QStringLiteral("stored-refresh")));
        EXPECT_FALSE(client->accessToken()) << "nothing is held until a restore succeeds";
    } else if (c.loggedIn) {
        EXPECT_EQ(client->authUser()->additionalData["jti"], c.heldAccess);
        EXPECT_EQ(secure.values.value(kJwtKey), *client->accessToken());
        // Without a refresh token both sides are empty, because value() returns a default QString
        // for a missing key. ValidAccessWithoutRefresh takes this path.
        EXPECT_EQ(secure.values.value(kRefreshKey), client->refreshToken().value_or(QString()));
    } else {
        EXPECT_FALSE(client->accessToken() || client->refreshToken() || client->authUser());
        EXPECT_FALSE(secure.values.contains(kJwtKey));
        EXPECT_FALSE(secure.values.contains(kRefreshKey));
    }
}

// The status decides what happens to the stored pair. 400 and 401 are refusals, so both tokens are
// erased; 500 and 429 may pass, so the pair stays for a later try. In all four rows init fails and
// the client holds no token. BothExpired differs: it sends no request and ends logged out without
// an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Init,
    testing::Values(InitCase{"NothingStored", Stored::none, Stored::none, 200, 0, false, "", nullptr},
                    InitCase{"ValidAccess", Stored::valid, Stored::valid, 200, 0, true, "stored-access", nullptr},
                    InitCase{"ValidAccessWithoutRefresh", Stored::valid, Stored::none, 200, 0, true, "stored-access", nullptr},
                    InitCase{"ExpiredAccessValidRefresh", Stored::expired, Stored::valid, 200, 1, true, "access-1", nullptr},
                    InitCase{"UndecodableAccessValidRefresh", Stored::garbage, Stored::valid, 200, 1, true, "access-1", nullptr},
                    InitCase{"BothExpired", Stored::expired, Stored::expired, 200, 0, false, "", nullptr},
                    InitCase{"RefreshRefused", Stored::expired, Stored::valid, 401, 1, false, "", "down"},
                    InitCase{"RefreshBadRequest", Stored::expired, Stored::valid, 400, 1, false, "", "down"},
                    InitCase{"PlatformDown", Stored::expired, Stored::valid, 500, 1, false, "", "down", true},
                    InitCase{"PlatformBusy", Stored::expired, Stored::valid, 429, 1, false, "", "down", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFixture, RefreshReplyWithoutRefreshTokenDropsTheStoredOne)
{
    holdTokens(expired(QStringLiteral("a")), valid(QStringLiteral("r")));
    server.route("POST", QStringLiteral("/api/auth/token"), [this](const support::RecordedRequest& request) {
        // The refresh must send the token that is held now; a mismatch is recorded as a failure,
        // but the reply still goes out.
        EXPECT_EQ(request.json()["refreshToken"], client::str(valid(QStringLiteral("r"))));
        Json body = Json::object();
        body["token"] = client::str(valid(QStringLiteral("new")));
        // An explicit null. The old token "r" must not survive as a fallback: it has to leave both
        // the client and the store.
        body["refreshToken"] = nullptr;
        return FakeResponse::json(body);
    });
    await(client->refreshJwtToken());
    EXPECT_TRUE(client->isJwtTokenValid());
    EXPECT_FALSE(client->refreshToken().has_value());
    EXPECT_FALSE(secure.values.contains(kRefreshKey));
    support::processEvents();
    EXPECT_EQ(userLoaded, 0);  // a plain refresh does not notify
}

TEST_F(CloudFixture, RefreshReplyWithUnknownScopeClearsAndFails)
{
    holdTokens(expired(QStringLiteral("a")), valid(QStringLiteral("r")));
    // The token itself is valid, so the unknown scope alone makes this reply fail. The caller sees
    // a ThingsboardError, not the JsonError that parsing such a reply throws.
    Json body = Json::object();
    body["token"] = client::str(valid(QStringLiteral("new")));
    body["scope"] = "WIZARD";
    server.route("POST", QStringLiteral("/api/auth/token"), FakeResponse::json(body));
    EXPECT_THROW(await(client->refreshJwtToken()), ThingsboardError);
    EXPECT_FALSE(client->accessToken().has_value());
    // The old pair goes too: a failed refresh of this kind leaves neither the previous tokens nor
    // the new one.
    EXPECT_TRUE(secure.values.isEmpty());
    support::processEvents();
    EXPECT_EQ(userLoaded, 1);  // clearing always notifies
}

// A refreshed token without a usable expiry would count as expired at once and every
// later request would refresh again: it ends the session with one clear error.
struct ExpiryCase {
    const char* name;
    Json exp;  // null: absent
};

void PrintTo(const ExpiryCase& c, std::ostream* os) { *os << c.name; }

class RefreshedTokenWithoutExpiry : public CloudFixture, public testing::WithParamInterface<ExpiryCase> {};

TEST_P(RefreshedTokenWithoutExpiry, EndsTheSessionOnce)
{
    // The rows share these claims and differ only in exp, which is added when the row has a value.
    Json claims{{"sub", "engineer@example.com"}, {"scopes", {"TENANT_ADMIN"}}, {"jti", "fresh"}};
    if (!GetParam().exp.is_null())
        claims["exp"] = GetParam().exp;
    // Captures claims by reference, so the route is usable only while this test body runs.
    server.route("POST", QStringLiteral("/api/auth/token"), [&](const support::RecordedRequest&) {
        Json body = Json::object();
        body["token"] = client::str(support::makeJwt(claims));
        body["refreshToken"] = client::str(valid(QStringLiteral("r2")));
        return FakeResponse::json(body);
    });
    // This route would answer normally. The count of zero at the end therefore shows that the
    // client held the request back, not that the server refused it.
    server.route("GET", QStringLiteral("/api/auth/user"), FakeResponse::json(Json::object()));
    holdTokens(expired(QStringLiteral("a")), valid(QStringLiteral("r")));

    // The held access token is expired, so the request starts a refresh first, and the error of
    // that refresh becomes the error of the request.
    const auto failure = failureOf<ThingsboardError>(client->get(QStringLiteral("/api/auth/user")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              QStringLiteral("The platform issued a token without a valid expiry time; please log in again"));
    EXPECT_EQ(failure->errorCode, cloud::ThingsBoardErrorCode::general);
    EXPECT_FALSE(client->accessToken().has_value());
    EXPECT_TRUE(secure.values.isEmpty());
    support::processEvents();
    EXPECT_EQ(userLoaded, 1);

    // With the session gone there is no refresh token left to try. The second request fails at
    // once with a different text, and the count of token requests stays at 1.
    const auto later = failureOf<ThingsboardError>(client->get(QStringLiteral("/api/auth/user")));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->message, QStringLiteral("Unauthorized!"));
    EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/token")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/user")), 0);
}

// Text and List do carry an exp, but of the wrong type, and must end just like a missing one.
INSTANTIATE_TEST_SUITE_P(Claims, RefreshedTokenWithoutExpiry,
                         testing::Values(ExpiryCase{"Absent", Json()}, ExpiryCase{"Text", Json("tomorrow")},
                                         ExpiryCase{"List", Json::array({1})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFixture, UndecodableTokenIsNeverHeld)
{
    // A token of two parts fails to decode, and the JwtError reaches the caller unconverted.
    // Neither the client nor the store may have taken the token by then.
    EXPECT_THROW(await(client->setUserFromJwtToken(QStringLiteral("a.b"), std::nullopt)), cloud::JwtError);
    EXPECT_FALSE(client->accessToken().has_value());
    EXPECT_TRUE(secure.values.isEmpty());
}

TEST_F(CloudFixture, TokenWithoutExpIsExpiredAndSaysSoOnce)
{
    // The token decodes but has no exp. isJwtTokenValid must answer false here instead of passing
    // an exception on to its caller.
    holdTokens(support::makeJwt(Json::parse(R"({"sub":"x"})")), valid(QStringLiteral("r")));
    // Capturing starts after holdTokens, so only what the validity check prints is counted.
    support::ConsoleCapture console;
    EXPECT_FALSE(client->isJwtTokenValid());
    EXPECT_EQ(console.take().count(QStringLiteral("ThingsboardClient._isTokenValid:")), 1);
}

TEST_F(CloudFixture, UserChangeResetsTelemetryFirstThenTellsTheOwnerLater)
{
    QStringList order;
    // The reset runs while the login is being set, whereas the owner hears of it only from the
    // event loop. That is why the count is still 0 after the await and 1 after processEvents.
    client->setTelemetryReset([&] { order << QStringLiteral("reset"); });
    await(client->setUserFromJwtToken(valid(QStringLiteral("a")), std::nullopt));
    EXPECT_EQ(order, QStringList{QStringLiteral("reset")});
    EXPECT_EQ(userLoaded, 0);
    support::processEvents();
    EXPECT_EQ(userLoaded, 1);
}

TEST_F(CloudFixture, LogoutEndsAfterItsDelayWithThePlatformDown)
{
    // Listening on port 0 lets the system pick a free port. Closing the socket again leaves an
    // address on which nobody listens, so connecting is refused quickly.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl down(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    // The client is replaced before the tokens are set, so that they belong to the new one.
    client = makeClient(down);
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));

    auto task = client->logout();
    // Gives the refused request a chance to be noticed. Its failure must not end the log-out
    // early.
    support::processEvents();
    EXPECT_TRUE(client->accessToken().has_value());
    // Stops one millisecond short of the delay, where the tokens must still be held. The last
    // millisecond completes the log-out.
    clock.advance(cloud::kLogoutDelayMs - 1);
    EXPECT_TRUE(client->accessToken().has_value());
    clock.advance(1);
    await(std::move(task));
    EXPECT_FALSE(client->accessToken().has_value());
    EXPECT_TRUE(secure.values.isEmpty());
    support::processEvents();
    EXPECT_EQ(userLoaded, 1);
}

TEST_F(CloudFixture, ADestroyedClientsLogoutEndsWithoutTouchingIt)
{
    // Never answers, so the log-out is still waiting for both its request and its delay when the
    // client is destroyed.
    server.route("POST", QStringLiteral("/api/auth/logout"), FakeResponse::hang());
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));
    auto task = client->logout();
    // Without this wait the client might be destroyed before the log-out request was under way,
    // and the test would cover less than it says.
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/auth/logout")) == 1; }));
    client.reset();
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(task)));
    // Destroying the client must cancel the delay as well. A timer left behind would fire in the
    // advance below and act on an object that no longer exists.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(cloud::kLogoutDelayMs);
    EXPECT_EQ(userLoaded, 0);
}

// The keychain may answer after the app has quit: the client's wait ends with it,
// and the late answer resumes nothing of the client.
TEST_F(CloudFixture, ATokenStoreAnswerAfterTheClientWentResumesNothingOfIt)
{
    secure.values.insert(kJwtKey, valid(QStringLiteral("a")));
    // The store now keeps its answers back until releaseHeld, which lets the test place the
    // client's end between question and answer.
    secure.holdAnswers = true;
    auto task = client->init();
    // init has asked one question and is waiting for its answer.
    ASSERT_EQ(secure.heldCount(), 1U);
    client.reset();
    // The wait must end before the answer is released, otherwise the task would depend on a store
    // that may never reply.
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(task)));
    secure.releaseHeld();
    support::processEvents();
    EXPECT_EQ(userLoaded, 0);
    EXPECT_EQ(secure.heldCount(), 0U);
}

TEST_F(CloudFixture, ThePlatformAddressIsReadAtEachRequest)
{
    support::FakeHttpServer moved;
    moved.route("GET", QStringLiteral("/api/noauth/ping"), FakeResponse::text("moved"));
    // Changes only the settings and keeps the same client, so an address cached at construction
    // would send the request to the old server.
    client::NetworkSettings values = settings.get();
    values.platformBaseUrl = moved.baseUrl();
    settings.set(values);
    EXPECT_EQ(await(client->get(QStringLiteral("/api/noauth/ping"))).body, Json("moved"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ThingsboardErrorText, AToastShowsTheMessageOrAFixedText)
{
    // White space around the message is trimmed. An error without any message gets the fixed text
    // instead of an empty toast.
    EXPECT_EQ(client::userText(ThingsboardError(QStringLiteral(" Item not found "), std::nullopt)),
              QStringLiteral("Item not found"));
    EXPECT_EQ(client::userText(ThingsboardError()), QStringLiteral("Unknown failure"));
}

TEST_F(CloudFixture, LogoutTellsThePlatform)
{
    server.route("POST", QStringLiteral("/api/auth/logout"), FakeResponse::text(""));
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));
    auto task = client->logout();
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/auth/logout")) == 1; }));
    // The request has to carry the token of the session being ended, so it must be built before
    // the tokens are cleared.
    EXPECT_EQ(tokenName(server.requestsTo(QStringLiteral("/api/auth/logout")).first()), QStringLiteral("a"));
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(task));
    EXPECT_FALSE(client->accessToken().has_value());
}

// A session that ends while a refresh reply is on its way must not come back with it.
// A request waiting on that refresh fails after a log-out, and goes out once with the
// token of a login made meanwhile.
struct SupersededCase {
    const char* name;
    // Takes the base fixture because the derived one is declared further down and needs this
    // struct itself.
    std::function<void(CloudFixture&)> endSession;
    bool refreshFails;      // the late reply is a failure instead of a new pair
    const char* heldAfter;  // jti of the access token held afterwards, "" for none
};

void PrintTo(const SupersededCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make these members public here, so that the free functions below, which
// are not members, can use them.
class SupersededRefresh : public CloudFixture, public testing::WithParamInterface<SupersededCase> {
public:
    using CloudFixture::client;
    using CloudFixture::clock;
    using CloudFixture::valid;
};

TEST_P(SupersededRefresh, DropsTheLateTokens)
{
    const auto& c = GetParam();
    // The delay of 300 keeps the reply on its way while the session is ended. Both captures
    // outlive the request, since the fixture and the parameter last for the whole test.
    server.route("POST", QStringLiteral("/api/auth/token"), [this, &c](const support::RecordedRequest&) {
        Json body = Json::object();
        body["token"] = client::str(valid(QStringLiteral("access-1")));
        body["refreshToken"] = client::str(valid(QStringLiteral("refresh-1")));
        if (c.refreshFails)
            return FakeResponse::json(Json::parse(R"({"message":"down"})"), 500).delayed(300);
        return FakeResponse::json(body).delayed(300);
    });
    server.route("POST", QStringLiteral("/api/auth/logout"), FakeResponse::json(Json::object()));
    server.route("GET", QStringLiteral("/api/auth/user"), FakeResponse::json(Json::object()));
    holdTokens(expired(QStringLiteral("a")), valid(QStringLiteral("r")));

    auto request = client->get(QStringLiteral("/api/auth/user"));
    // The refresh must have reached the server before the session ends; ended earlier, there would
    // be no late reply to drop.
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/auth/token")) == 1; }));
    c.endSession(*this);
    // An empty heldAfter stands for the log-out row.
    const bool loggedInMeanwhile = *c.heldAfter != '\0';
    if (loggedInMeanwhile) {
        EXPECT_NO_THROW(await(std::move(request)));
        const auto sent = server.requestsTo(QStringLiteral("/api/auth/user"));
        // Exactly one send: the request neither went out with the old token nor was repeated after
        // the late reply.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(tokenName(sent.first()), QString::fromUtf8(c.heldAfter));
    } else {
        const auto failure = failureOf<ThingsboardError>(std::move(request));
        ASSERT_TRUE(failure) << "the request went out with the late tokens";
        EXPECT_EQ(failure->message, QStringLiteral("Session expired!"));
        EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/user")), 0);
    }
    // The request can finish before the late reply arrives. Checking the tokens only once the
    // refresh is over makes sure that the reply had its chance to do harm.
    ASSERT_TRUE(support::waitUntil([&] { return !client->refreshTokenPending(); }));
    support::processEvents();

    // Yields the empty string both when nobody is logged in and when the token has no jti.
    const QString held = client->authUser()
        ? QString::fromStdString(client->authUser()->additionalData.value("jti", std::string()))
        : QString();
    EXPECT_EQ(held, QString::fromUtf8(c.heldAfter));
    EXPECT_EQ(secure.values.value(kJwtKey), client->accessToken().value_or(QString()));
    // The comparison above cannot tell a missing key from a stored empty string; this one can.
    EXPECT_EQ(secure.values.contains(kJwtKey), client->accessToken().has_value());
}

void logOut(CloudFixture& f)
{
    // The cast holds only because SupersededRefresh is the one fixture that passes itself in.
    // Using this function from another fixture would be undefined behaviour.
    auto& self = static_cast<SupersededRefresh&>(f);
    auto out = self.client->logout();
    // The clock has to move before the await, as the log-out does not end until its delay has
    // passed.
    self.clock.advance(cloud::kLogoutDelayMs);
    await(std::move(out));
}

void logInAgain(CloudFixture& f)
{
    auto& self = static_cast<SupersededRefresh&>(f);
    // The names differ from those in the refresh reply, so the jti held at the end tells which
    // pair won.
    await(self.client->setUserFromJwtToken(self.valid(QStringLiteral("login")), self.valid(QStringLiteral("login-r"))));
}

// In the last row the old refresh fails after the new login. That failure belongs to a session
// already replaced and must not clear the new tokens.
INSTANTIATE_TEST_SUITE_P(Cases, SupersededRefresh,
                         testing::Values(SupersededCase{"Logout", logOut, false, ""},
                                         SupersededCase{"NewLogin", logInAgain, false, "login"},
                                         SupersededCase{"NewLoginThenRefreshFails", logInAgain, true, "login"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFixture, TokensNeverReachTheLogOrTheConsole)
{
    // Both captures start before the first request, so the refresh, the refused request and the
    // log-out are all covered.
    support::LogCapture log;
    support::ConsoleCapture console;
    serveRefresh();
    server.route("GET", QStringLiteral("/api/auth/user"),
                 FakeResponse::json(Json::parse(R"({"message":"nope","errorCode":20})"), 403));
    server.route("POST", QStringLiteral("/api/auth/logout"), FakeResponse::text("", 500));
    // An expired access token forces a refresh, which brings a third token into play besides the
    // two held at the start.
    const QString access = expired(QStringLiteral("a"));
    const QString refresh = valid(QStringLiteral("r"));
    holdTokens(access, refresh);

    EXPECT_THROW(await(client->get(QStringLiteral("/api/auth/user"))), ThingsboardError);
    // Copied now because the log-out clears it.
    const QString renewed = *client->accessToken();
    auto out = client->logout();
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/auth/logout")) == 1; }));
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(out));
    support::processEvents();

    const QString printed = console.take() + log.joined();
    // Guards against an empty pass: had nothing been logged, the search for tokens below would
    // succeed without proving anything.
    ASSERT_TRUE(log.contains(QStringLiteral("Cloud request failed")));  // the failures were logged
    for (const QString& token : {access, refresh, renewed}) {
        // The claims part alone is enough to rebuild a token's meaning.
        EXPECT_FALSE(printed.contains(token.section(QLatin1Char('.'), 1, 1))) << printed.toStdString();
    }
}

TEST_F(CloudFixture, HungPlatformTimesOut)
{
    server.route("GET", QStringLiteral("/api/noauth/ping"), FakeResponse::hang());
    auto task = client->get(QStringLiteral("/api/noauth/ping"));
    // The time-out is moved by hand, so the request must be running before the clock advances.
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/noauth/ping")) == 1; }));
    clock.advance(5000);
    const auto failure = failureOf<ThingsboardError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, cloud::ThingsBoardErrorCode::general);
    EXPECT_EQ(failure->message, QStringLiteral("Request timed out after 5000 ms"));
    // No reply came, so there is no HTTP status to report.
    EXPECT_FALSE(failure->status.has_value());
}

TEST_F(CloudFixture, TheTimeOutTextFollowsTheActiveLanguage)
{
    // Lives to the end of the test, so the language is still active when the time-out creates its
    // message.
    const support::ScopedLanguage traditional(l10n::Language::zh_HK);
    server.route("GET", QStringLiteral("/api/noauth/ping"), FakeResponse::hang());
    auto task = client->get(QStringLiteral("/api/noauth/ping"));
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/noauth/ping")) == 1; }));
    clock.advance(5000);
    const auto failure = failureOf<ThingsboardError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("請求在 5000 毫秒後逾時"));
}

TEST_F(CloudFixture, RefusedConnectionIsUnableToConnect)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl down(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    // Uses the freed port from above; the refusal must be reported as a general error without a
    // status, not as a network library's own text.
    client = makeClient(down);
    const auto failure = failureOf<ThingsboardError>(client->get(QStringLiteral("/api/noauth/ping")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Unable to connect"));
    EXPECT_EQ(failure->errorCode, cloud::ThingsBoardErrorCode::general);
    EXPECT_FALSE(failure->status.has_value());
}

TEST_F(CloudFixture, DroppedConnectionIsUnableToConnect)
{
    // Here a connection is made and then cut without a reply. The user sees the same text as for a
    // refused connection.
    server.route("GET", QStringLiteral("/api/noauth/ping"), FakeResponse::drop());
    const auto failure = failureOf<ThingsboardError>(client->get(QStringLiteral("/api/noauth/ping")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Unable to connect"));
}

TEST_F(CloudFixture, ErrorReplyReachesTheCallerConverted)
{
    // The three values come from the reply: its message is kept, code 32 becomes itemNotFound, and
    // the status is 404.
    server.route("DELETE", QStringLiteral("/api/noauth/item"),
                 FakeResponse::json(Json::parse(R"({"message":"Item not found","errorCode":32,"status":404})"), 404));
    const auto failure = failureOf<ThingsboardError>(client->deleteRequest(QStringLiteral("/api/noauth/item")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Item not found"));
    EXPECT_EQ(failure->errorCode, cloud::ThingsBoardErrorCode::itemNotFound);
    EXPECT_EQ(failure->status, 404);
}

TEST_F(CloudFixture, RepliesDecodedByTheirContentType)
{
    server.route("GET", QStringLiteral("/api/noauth/json"), FakeResponse::json(Json::parse(R"([1,{"a":"b"}])")));
    // The body would parse as a JSON list, but as a text reply it must stay the string "[1,2]".
    server.route("GET", QStringLiteral("/api/noauth/text"), FakeResponse::text("[1,2]"));
    server.route("POST", QStringLiteral("/api/noauth/echo"),
                 [](const support::RecordedRequest& r) { return FakeResponse::json(r.json()); });
    EXPECT_EQ(await(client->get(QStringLiteral("/api/noauth/json"))).body, Json::parse(R"([1,{"a":"b"}])"));
    const auto text = await(client->get(QStringLiteral("/api/noauth/text")));
    EXPECT_EQ(text.body, Json("[1,2]"));
    EXPECT_EQ(text.status, 200);
    const auto echo = await(client->post(QStringLiteral("/api/noauth/echo"), Json::parse(R"({"k":"v"})")));
    EXPECT_EQ(echo.body, Json::parse(R"({"k":"v"})"));
    // A JSON body gets its content type from the client, as the caller passes none.
    EXPECT_EQ(server.requests().last().header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(clock.pendingTimers(), 0u);  // finished requests leave no time-out behind
}

TEST_F(CloudFixture, RawBodyKeepsItsOwnContentType)
{
    server.route("POST", QStringLiteral("/api/noauth/upload"), FakeResponse::json(Json::object()));
    // The delimiter lines in the bytes use the boundary b that the content type names. If the
    // client put its own type in place, the receiver could not split the form.
    const cloud::RawBody form{"--b\r\n\r\nimage\r\n--b--", "multipart/form-data; boundary=b"};
    (void)await(client->post(QStringLiteral("/api/noauth/upload"), form));
    const auto recorded = server.requestsTo(QStringLiteral("/api/noauth/upload")).first();
    EXPECT_EQ(recorded.header("Content-Type"), QByteArray("multipart/form-data; boundary=b"));
    EXPECT_EQ(recorded.body, form.bytes);
}

TEST_F(CloudFixture, QueryValuesAreEncoded)
{
    server.route("GET", QStringLiteral("/api/noauth/find"), FakeResponse::json(Json::object()));
    // The value holds characters with a meaning in a query. Left as it is, the & would end
    // textSearch after "a+b c" and start another item named d.
    const cloud::QueryParams query{{QStringLiteral("textSearch"), QStringLiteral("a+b c&d=é")},
                                   {QStringLiteral("page"), QStringLiteral("0")}};
    (void)await(client->get(QStringLiteral("/api/noauth/find"), cloud::defaultHttpOptions(), query));
    const auto recorded = server.requestsTo(QStringLiteral("/api/noauth/find")).first();
    EXPECT_EQ(recorded.query.queryItemValue(QStringLiteral("textSearch"), QUrl::FullyDecoded), QStringLiteral("a+b c&d=é"));
    EXPECT_EQ(recorded.query.queryItemValue(QStringLiteral("page")), QStringLiteral("0"));
}

TEST_F(CloudFixture, PlainHttpToAnOutsideHostIsRefusedUnsent)
{
    support::LogCapture log;
    client = makeClient(QUrl(QStringLiteral("http://cloud.example.com")));
    // Checked before any request is made: creating the client is enough to log the problem. The
    // capture therefore has to exist before makeClient runs.
    EXPECT_TRUE(log.contains(QStringLiteral("not https")));
    const auto failure = failureOf<ThingsboardError>(client->get(QStringLiteral("/api/noauth/ping")));
    ASSERT_TRUE(failure);
    // The request fails with the reason instead of trying to connect. The plain http addresses in
    // the other tests are accepted because they are on the local host.
    EXPECT_TRUE(failure->message->contains(QStringLiteral("not https")));
    EXPECT_EQ(failure->errorCode, cloud::ThingsBoardErrorCode::general);
}

TEST_F(CloudFixture, DestroyingTheClientEndsRunningRequests)
{
    server.route("GET", QStringLiteral("/api/noauth/ping"), FakeResponse::hang());
    auto task = client->get(QStringLiteral("/api/noauth/ping"));
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(QStringLiteral("/api/noauth/ping")) == 1; }));
    client.reset();
    // A running request ends with a ThingsboardError the caller can show, unlike init and logout,
    // which end with Cancelled when the client goes away.
    const auto failure = failureOf<ThingsboardError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("The cloud client is shutting down"));
}

}  // namespace
