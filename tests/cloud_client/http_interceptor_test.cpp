/*
 * Checks how the cloud client puts its token on requests, refreshes it when it has expired and
 * sends a refused request again. Most tests script a fake platform's replies, install a token pair
 * with holdTokens, send requests through the client and then compare what the server recorded with
 * what the caller got. A token's "jti" serves as its name, so the tests can tell an installed
 * token from the access-N that the N-th refresh issues. The later tests settle which paths and
 * origins may get the token at all, the last of them on the HTTP client alone.
 */
#include "cloud_fixture.h"

#include "cloud/interceptor/http_interceptor.h"

#include <ostream>
#include <vector>

namespace {

using cloud::ThingsboardError;
using Code = cloud::ThingsBoardErrorCode;
using cloud_client_test::CloudFixture;
using client::Json;
using support::await;
using support::FakeResponse;

const QString kTarget = QStringLiteral("/api/auth/user");
const QString kTokenPath = QStringLiteral("/api/auth/token");

FakeResponse ok() { return FakeResponse::json(Json::parse(R"({"email":"a@b"})")); }
// The errorCode in the body decides what happens, not the status alone: a 401 with 11 leads to a
// refresh and a retry, while a 401 with 10 goes straight to the caller.
FakeResponse platformError(int status, int errorCode, const char* message = "refused")
{
    Json body = Json::object();
    body["message"] = message;
    body["errorCode"] = errorCode;
    body["status"] = status;
    return FakeResponse::json(body, status);
}

// With none as the access token no pair is installed at all, whatever the refresh token says.
enum class Held { none, valid, expired };

// One request from start to end: the tokens held before, what the server answers, how often each
// endpoint is called, and what the caller and the token store are left with.
struct InterceptCase {
    const char* name;
    Held access;
    Held refresh;
    std::vector<FakeResponse> targetReplies;  // by call
    int tokenEndpointFails;  // the token endpoint's error status, 0 when it serves
    int targetHits;
    int tokenHits;
    std::optional<QString> failure;  // the message the caller gets, none for success
    // Code and status are none where the client itself refuses for lack of a token. An expired
    // session has a code but no status, since no answer came from the platform.
    std::optional<Code> code;
    std::optional<int> status;
    bool tokensAfter;
    // Compared only when the target was reached, so it is "" in the cases that never get that far
    // and succeed in nothing.
    const char* lastToken;  // jti the last target request carried
};

// Names the case in a failure message, where GoogleTest would otherwise print the struct's raw
// bytes.
void PrintTo(const InterceptCase& c, std::ostream* os) { *os << c.name; }

class Interceptor : public CloudFixture, public testing::WithParamInterface<InterceptCase> {
protected:
    // Meant for valid and expired only: none would come out as an expired token, so the test
    // installs no pair when access is none.
    QString held(Held kind, const QString& name) const { return kind == Held::valid ? valid(name) : expired(name); }
};

TEST_P(Interceptor, HandlesTheRequest)
{
    const auto& c = GetParam();
    if (c.tokenEndpointFails)
        server.route("POST", kTokenPath, FakeResponse::json(Json::parse(R"({"message":"refresh down"})"), c.tokenEndpointFails));
    else
        serveRefresh();
    int calls = 0;
    server.route("GET", kTarget, [&](const support::RecordedRequest&) {
        const auto& replies = c.targetReplies;
        // Calls past the end of the list get the last reply again: with one reply, calls 0 and 1
        // both get reply 0. The list must hold at least one, as size() - 1 wraps round on an empty
        // one.
        return replies[std::min<std::size_t>(static_cast<std::size_t>(calls++), replies.size() - 1)];
    });
    if (c.access != Held::none)
        holdTokens(held(c.access, QStringLiteral("a")), held(c.refresh, QStringLiteral("r")));

    // Kept outside the try, so that success and failure go through the same checks below. An
    // exception of another type is not caught and fails the test.
    std::optional<ThingsboardError> error;
    try {
        (void)await(client->get(kTarget));
    } catch (const ThingsboardError& e) {
        error = e;
    }
    EXPECT_EQ(requestsTo(kTarget), c.targetHits);
    EXPECT_EQ(requestsTo(kTokenPath), c.tokenHits);
    EXPECT_EQ(error.has_value(), c.failure.has_value());
    if (error) {
        EXPECT_EQ(error->message, c.failure);
        EXPECT_EQ(error->errorCode, c.code);
        EXPECT_EQ(error->status, c.status);
    }
    EXPECT_EQ(client->accessToken().has_value(), c.tokensAfter);
    // The token in memory and the one in the secure store must come and go together, or a restart
    // would bring back a session that had ended.
    EXPECT_EQ(secure.values.contains(cloud_client_test::kJwtKey), c.tokensAfter);
    if (c.targetHits > 0) {
        // The last request is the one that counts: after a refresh it must carry the new token,
        // not the one that was refused.
        EXPECT_EQ(tokenName(server.requestsTo(kTarget).last()), QString::fromUtf8(c.lastToken));
    }
    // Holds for failures too: a refresh left marked as pending after an error could hold up the
    // requests that follow.
    EXPECT_FALSE(client->refreshTokenPending());
}

// PlatformFindsTokenExpired traced: the target answers 401 with 11, one refresh issues access-1,
// and the second target call succeeds, so 2 target hits and 1 token hit. RetryExpiredAgain gets
// the same refusal twice and still refreshes only once, which keeps a platform that always says
// "expired" from causing an endless loop. ExpiredRefresh sends nothing, as a refresh token known
// to be expired is not worth a request.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interceptor,
    testing::Values(
        InterceptCase{"FreshToken", Held::valid, Held::valid, {ok()}, 0, 1, 0, std::nullopt, std::nullopt,
                      std::nullopt, true, "a"},
        InterceptCase{"NoToken", Held::none, Held::none, {ok()}, 0, 0, 0, QStringLiteral("Unauthorized!"),
                      std::nullopt, std::nullopt, false, ""},
        InterceptCase{"ExpiredAccess", Held::expired, Held::valid, {ok()}, 0, 1, 1, std::nullopt, std::nullopt,
                      std::nullopt, true, "access-1"},
        InterceptCase{"ExpiredRefresh", Held::expired, Held::expired, {ok()}, 0, 0, 0,
                      QStringLiteral("Session expired!"), Code::jwtTokenExpired, std::nullopt, false, ""},
        // Only the platform's refusal ends the session; its own trouble keeps it.
        InterceptCase{"RefreshRequestFails", Held::expired, Held::valid, {ok()}, 500, 0, 1,
                      QStringLiteral("refresh down"), Code::general, 500, true, ""},
        InterceptCase{"RefreshRefused", Held::expired, Held::valid, {ok()}, 401, 0, 1,
                      QStringLiteral("refresh down"), Code::authentication, 401, false, ""},
        InterceptCase{"PlatformFindsTokenExpired", Held::valid, Held::valid, {platformError(401, 11), ok()}, 0, 2,
                      1, std::nullopt, std::nullopt, std::nullopt, true, "access-1"},
        InterceptCase{"OtherAuthenticationFailure", Held::valid, Held::valid, {platformError(401, 10, "Bad credentials")},
                      0, 1, 0, QStringLiteral("Bad credentials"), Code::authentication, 401, true, "a"},
        InterceptCase{"TooManyRequests", Held::valid, Held::valid, {FakeResponse::text("slow down", 429)}, 0, 1, 0,
                      QStringLiteral("slow down"), Code::tooManyRequests, 429, true, "a"},
        InterceptCase{"FailingRetry", Held::valid, Held::valid, {platformError(401, 11), platformError(500, 2, "broken")},
                      0, 2, 1, QStringLiteral("broken"), Code::general, 500, true, "access-1"},
        InterceptCase{"RetryExpiredAgain", Held::valid, Held::valid, {platformError(401, 11, "expired")}, 0, 2, 1,
                      QStringLiteral("expired"), Code::jwtTokenExpired, 401, true, "access-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFixture, ParallelExpiredRequestsRefreshOneAfterTheOther)
{
    serveRefresh();
    server.route("GET", kTarget, ok());
    holdTokens(expired(QStringLiteral("a")), valid(QStringLiteral("r")));

    // Both requests are started before either is awaited, so both find the access token expired.
    auto first = client->get(kTarget);
    auto second = client->get(kTarget);
    EXPECT_EQ(await(std::move(first)).status, 200);
    EXPECT_EQ(await(std::move(second)).status, 200);

    QStringList seen;
    // The server's own order of arrival is the evidence. A refresh request carries no token, so
    // its entry ends in a bare space.
    for (const auto& r : server.requests())
        seen << r.path + QLatin1Char(' ') + tokenName(r);
    // The second refresh starts only after the first request has been sent with access-1, and it
    // then issues access-2. Were the two interleaved, both token calls would stand ahead of the
    // target calls.
    EXPECT_EQ(seen, (QStringList{kTokenPath + QStringLiteral(" "), kTarget + QStringLiteral(" access-1"),
                                 kTokenPath + QStringLiteral(" "), kTarget + QStringLiteral(" access-2")}));
    // After two refreshes memory, store and the decoded user must all be on the second pair.
    EXPECT_EQ(*client->accessToken(), secure.values.value(cloud_client_test::kJwtKey));
    EXPECT_EQ(client->authUser()->additionalData["jti"], "access-2");
}

// A body read from its source is read afresh for the retry: the platform gets it
// whole both times, with its own content type.
TEST_F(CloudFixture, AStreamedBodyIsSentWholeAgainAfterARefresh)
{
    const QString upload = QStringLiteral("/r/QevWorkorder__createWorkorder");
    serveRefresh();
    int calls = 0;
    server.route("POST", upload, [&](const support::RecordedRequest&) {
        // The first upload is refused as expired after its body was sent, which forces a second
        // sending of the same body.
        return calls++ == 0 ? platformError(401, 11) : ok();
    });
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));
    // The pieces are one JSON text cut in the middle of a string, with 200 KiB between the two
    // ends, so a lost, repeated or reordered piece shows when the received body is compared with
    // the joined pieces.
    const QList<QByteArray> pieces{QByteArray(R"({"data":{"contentBase64":")"), QByteArray(200 * 1024, 'Q'),
                                   QByteArray(R"("}})")};
    int opened = 0;
    // Wraps the real source to count how often it is opened. Each call returns a new reader that
    // starts from the beginning.
    cloud::StreamedBody body{[&opened, source = client::piecesSource(pieces)] {
                                 ++opened;
                                 return source();
                             },
                             "application/json; charset=utf-8"};
    EXPECT_EQ(await(client->post(upload, body)).status, 200);
    const auto sent = server.requestsTo(upload);
    ASSERT_EQ(sent.size(), 2);
    for (const auto& request : sent) {
        EXPECT_EQ(request.body, pieces.join());
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }
    EXPECT_EQ(tokenName(sent.last()), QStringLiteral("access-1"));
    // One opening for each sending. A single one would mean that the retry went on with a reader
    // that was already used up, or with a copy of the body held in memory.
    EXPECT_EQ(opened, 2);
}

TEST_F(CloudFixture, FailuresWaitBehindARefreshInProgress)
{
    // Answers like serveRefresh but 50 ms late, so that the refresh is still open when the other
    // request fails.
    server.route("POST", kTokenPath, [this](const support::RecordedRequest&) {
        Json body = Json::object();
        body["token"] = client::str(valid(QStringLiteral("access-1")));
        body["refreshToken"] = client::str(valid(QStringLiteral("refresh-1")));
        return FakeResponse::json(body).delayed(50);
    });
    int calls = 0;
    server.route("GET", kTarget, [&](const support::RecordedRequest&) {
        // The first call starts the refresh, and the retry after it fails for good, so this
        // request also ends in an error that can be put in order with the other one.
        return calls++ == 0 ? platformError(401, 11) : platformError(500, 2, "retry broken");
    });
    server.route("GET", QStringLiteral("/api/missing"), platformError(404, 32, "missing"));
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));

    // Takes the messages in the order in which the callers get their errors, which is what this
    // test is about.
    QStringList done;
    auto expire = [&]() -> QCoro::Task<> {
        try {
            (void)co_await client->get(kTarget);
        } catch (const ThingsboardError& e) {
            done << e.message.value_or(QString());
        }
    }();
    // The second request may start only once the refresh has reached the server. Any sooner and
    // its 404 could arrive with no refresh to wait for.
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kTokenPath) == 1; }));
    auto missing = [&]() -> QCoro::Task<> {
        try {
            (void)co_await client->get(QStringLiteral("/api/missing"));
        } catch (const ThingsboardError& e) {
            done << e.message.value_or(QString());
        }
    }();
    await(std::move(expire));
    await(std::move(missing));
    // The 404 has no delay of its own, yet it is handed over second: it waits until the refresh
    // and the retry behind it are done.
    EXPECT_EQ(done, (QStringList{QStringLiteral("retry broken"), QStringLiteral("missing")}));
    // The 404 must not start a refresh of its own.
    EXPECT_EQ(requestsTo(kTokenPath), 1);
}

// A path can be managed and still go without a token, so the two answers are checked apart.
struct PathCase {
    const char* path;
    bool managed;
    bool tokenBased;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

class PathClasses : public testing::TestWithParam<PathCase> {};

TEST_P(PathClasses, Classify)
{
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(cloud::isManagedPath(path), GetParam().managed);
    EXPECT_EQ(cloud::isTokenBasedPath(path), GetParam().tokenBased);
}

// The token, login and noauth paths are managed but not token based, while logout, also under
// /api/auth, is both. "/apiary" begins with the same letters as "/api" but is another path, and a
// full address is not managed even when its path starts with /api/. The cases have no name
// function, so GoogleTest numbers them.
INSTANTIATE_TEST_SUITE_P(Cases, PathClasses,
                         testing::Values(PathCase{"/api/auth/user", true, true}, PathCase{"/api/auth/token", true, false},
                                         PathCase{"/api/auth/login/public", true, false},
                                         PathCase{"/api/noauth/activate", true, false},
                                         PathCase{"/api/auth/logout", true, true},
                                         PathCase{"/r/ZivAuthUser__qev_changeMyPassword", true, true},
                                         PathCase{"/static/logo.png", false, false}, PathCase{"/apiary", false, false},
                                         PathCase{"https://other.example/api/x", false, false}));

TEST_F(CloudFixture, TokenGoesOnlyWhereItBelongs)
{
    support::FakeHttpServer other;
    // Both servers answer any path with success, so the requests differ only in the header they
    // carry.
    other.route("*", QStringLiteral("*"), FakeResponse::json(Json::object()));
    server.route("*", QStringLiteral("*"), FakeResponse::json(Json::object()));
    // The access token is valid, so no refresh adds requests of its own to the lists compared
    // below.
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));

    (void)await(client->post(kTokenPath, Json::object()));
    (void)await(client->get(QStringLiteral("/api/noauth/x")));
    (void)await(client->get(QStringLiteral("/static/x")));
    (void)await(client->post(QStringLiteral("/r/ZivSomething"), Json::object()));
    (void)await(client->get(other.baseUrl().toString() + QStringLiteral("/api/auth/user")));

    QStringList carried;
    for (const auto& r : server.requests())
        carried << r.path + QLatin1Char('=') + tokenName(r);
    // Nothing after "=" means that no token was sent. Of the four paths on the platform only the
    // /r/ one gets it.
    EXPECT_EQ(carried, (QStringList{kTokenPath + QStringLiteral("="), QStringLiteral("/api/noauth/x="),
                                    QStringLiteral("/static/x="), QStringLiteral("/r/ZivSomething=a")}));
    ASSERT_EQ(other.requests().size(), 1);
    // The path is the same as one that gets the token on the platform, so it is the other origin
    // that keeps the header off.
    EXPECT_TRUE(other.requests().first().header("X-Authorization").isEmpty());
}

TEST_F(CloudFixture, RedirectToAnotherOriginNeverCarriesTheToken)
{
    support::FakeHttpServer other;
    other.route("*", QStringLiteral("*"), FakeResponse::json(Json::object()));
    FakeResponse moved = FakeResponse::text("", 302);
    // The redirect gives a full address on the other server, at a path that would carry a token on
    // the platform.
    moved.headers.append({"Location", (other.baseUrl().toString() + QStringLiteral("/api/auth/user")).toUtf8()});
    server.route("GET", kTarget, moved);
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));

    // Whether the caller gets the redirect as an answer or as an error is left open here: both
    // pass.
    try {
        (void)await(client->get(kTarget));
    } catch (const ThingsboardError&) {
    }
    // Stricter than a missing header: the redirect is not followed to the other server at all.
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(CloudFixture, LoggedOutStillReachesUnmanagedPaths)
{
    // No pair is installed in this test. A managed path would fail with "Unauthorized!" before a
    // request is sent, as the NoToken case shows, but this one goes through.
    server.route("GET", QStringLiteral("/static/x"), FakeResponse::text("hi"));
    EXPECT_EQ(await(client->get(QStringLiteral("/static/x"))).body, Json("hi"));
}

}  // namespace

namespace {

// Whatever put the header on a request, it never leaves for another origin.
TEST(CloudHttpClient, StripsTheTokenForOtherOrigins)
{
    support::FakeHttpServer platform;
    support::FakeHttpServer other;
    platform.route("GET", QStringLiteral("*"), FakeResponse::json(Json::object()));
    other.route("GET", QStringLiteral("*"), FakeResponse::json(Json::object()));
    support::FakeClock clock;
    client::HttpTransport transport(clock);
    client::NetworkSettings values;
    values.platformBaseUrl = platform.baseUrl();
    const client::SharedNetworkSettings settings(values);
    // The HTTP client is used on its own, without the logic that decides on tokens, so that only
    // its own check of the origin is at work.
    cloud::CloudHttpClient http({&transport, &settings, nullptr, nullptr});

    const QString otherAuthority = other.baseUrl().authority();
    // The third path starts with a slash like a local one, but two slashes name a host, so it
    // leads to the other server. A check for a leading slash alone would take it for the
    // platform's.
    for (const QString& path : {QStringLiteral("/api/x"), other.baseUrl().toString() + QStringLiteral("/api/x"),
                                QStringLiteral("//") + otherAuthority + QStringLiteral("/api/x")}) {
        cloud::HttpRequest request;
        request.path = path;
        // Set by hand on each request, so the header is there to be removed.
        request.options.setHeader(cloud::kAuthorizationHeader, "Bearer t");
        (void)await(http.send(request));
    }
    ASSERT_EQ(platform.requests().size(), 1);
    // The platform's request keeps the header, which shows that it is removed by origin and not
    // from each request.
    EXPECT_EQ(platform.requests().first().header("X-Authorization"), QByteArray("Bearer t"));
    // Both requests do arrive at the other server: they lose the token but are not blocked.
    ASSERT_EQ(other.requests().size(), 2);
    for (const auto& r : other.requests())
        EXPECT_TRUE(r.header("X-Authorization").isEmpty());
}

}  // namespace
