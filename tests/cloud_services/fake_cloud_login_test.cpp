/*
 * Exercises the fake cloud's token handling through the real client and user service: foreign
 * tokens, expiry with refresh, and the two endpoints that hand out tokens. Most tests share the
 * fixture's cloud and clock, while the expiry test builds a second cloud on its own clock so that
 * server time can move while client time stands still. Refusals surface as ThingsboardError, which
 * failureOf hands back for inspection.
 */
#include "services_fixture.h"

#include "support/jwt_builder.h"

namespace {

using namespace cloud;
using cloud_services_test::ServicesFixture;
using client::Json;
using support::await;
using support::failureOf;

// The fake's own login, which later areas lean on: only tokens it signed pass, and
// its clock, not the client's, decides when one has expired.
class FakeCloudLogin : public ServicesFixture {};

TEST_F(FakeCloudLogin, RefusesTokensItDidNotSign)
{
    // No refresh token is stored, so the client has nothing to exchange when the 401 arrives and
    // the error reaches the caller.
    support::await(client->setUserFromJwtToken(support::validJwt(clock.nowMs(), QStringLiteral("foreign")), std::nullopt));
    const auto failure = failureOf<ThingsboardError>(services->users.getUser());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, 401);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::authentication);
}

TEST_F(FakeCloudLogin, ExpiredOnThePlatformIsCode11AndTheClientRefreshes)
{
    // Both clocks start at the same instant, so the pair is valid when issued; afterwards the
    // platform's clock alone is advanced.
    support::FakeClock platformClock(clock.nowMs());
    support::FakeCloud platform(platformClock);
    auto behind = makeClient(platform.baseUrl());
    const auto pair = platform.issueTokens();
    await(behind->setUserFromJwtToken(pair.token, pair.refreshToken));
    // One second past the lifetime: expired for the platform, still fresh by the client's clock,
    // so the client sends the old token first.
    platformClock.advance(platform.accessLifetimeMs + 1000);

    UserService users(*behind);
    EXPECT_EQ(await(users.getUser()).email, QStringLiteral("engineer@example.com"));
    const auto& requests = platform.http().requests();
    // The refused call, the refresh and the retry. Had the client noticed the expiry itself, the
    // token request would have come first.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, QStringLiteral("/api/auth/user"));
    EXPECT_EQ(requests[1].path, QStringLiteral("/api/auth/token"));
    EXPECT_EQ(requests[2].path, QStringLiteral("/api/auth/user"));
    ASSERT_TRUE(behind->accessToken());
    EXPECT_TRUE(platform.isValidAccessToken(*behind->accessToken()));
    // A differing id shows that the stored token was really replaced.
    EXPECT_NE(support::FakeCloud::tokenId(*behind->accessToken()), support::FakeCloud::tokenId(pair.token));
}

TEST_F(FakeCloudLogin, TokenEndpointAndSingleSignOn)
{
    const auto pair = cloud.issueTokens();
    const auto post = [&](const char* path, const char* key, const QString& value) {
        Json body = Json::object();
        body[key] = client::str(value);
        return await(client->post(QString::fromLatin1(path), body));
    };
    const auto refreshed = post("/api/auth/token", "refreshToken", pair.refreshToken);
    EXPECT_TRUE(cloud.isValidAccessToken(client::qs(refreshed.body.value("token", ""))));

    // An access token is no refresh token, and a refresh token opens nothing else.
    EXPECT_EQ(failureOf<ThingsboardError>(client->post(QStringLiteral("/api/auth/token"),
                                                       Json::parse(R"({"refreshToken":"x.y.z"})")))
                  ->status,
              401);
    EXPECT_FALSE(cloud.isValidAccessToken(pair.refreshToken));

    const auto sso = post("/api/auth/sso-callback", "code", cloud.ssoCode);
    EXPECT_TRUE(cloud.isValidAccessToken(client::qs(sso.body.value("token", ""))));
    const auto wrong = failureOf<ThingsboardError>(
        client->post(QStringLiteral("/api/auth/sso-callback"), Json::parse(R"({"code":"guess"})")));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->errorCode, ThingsBoardErrorCode::authentication);
}

}  // namespace
