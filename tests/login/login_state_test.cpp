/*
 * Checks the login service in tb against the fake cloud, from restoring a stored login to loading
 * the user, logging out and naming the user. Tokens reach the service from the stores through
 * initialize(), or directly through installTokens() and loginFromToken(). To see a state between
 * request and reply, a test holds the user replies, waits until the request has arrived, checks,
 * then releases them. Token expiry and the end of a logout follow the fixture's clock, which a
 * test has to advance itself.
 */
#include "login_fixture.h"

#include "base/net/transport_error.h"

#include <QSignalSpy>

#include <ostream>

namespace {

using client::Json;
using logintest::LoginFixture;
using support::await;

const QString kUserPath = QStringLiteral("/api/auth/user");
const QString kQueryPath = QStringLiteral("/api/entitiesQuery/find");

// Adds nothing to the fixture; it names the suite and is the base of FailedRestore. It is not
// client::LoginState, so that class is written with its namespace below.
class LoginState : public LoginFixture {};

TEST_F(LoginState, StartWithoutTokensStaysLoggedOutAndAsksNothing)
{
    await(tb->initialize());
    EXPECT_FALSE(tb->loggedIn());
    EXPECT_FALSE(tb->currentUser());
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

TEST_F(LoginState, StartWithAValidTokenIsLoggedInBeforeTheUserThenLoadsTheDictionaries)
{
    storeTokens(cloud.issueTokens());
    holdUserReplies();
    QList<bool> userSeenAtLogin;
    // Notes at each login change whether a user was already there. The single false expected below
    // means one change, sent before the user arrived.
    QObject::connect(tb.get(), &client::LoginState::valueChanged, tb.get(),
                     [&](bool) { userSeenAtLogin << tb->currentUser().has_value(); });

    auto started = tb->initialize();
    // The held reply stops the start halfway: logged in on the token alone, with the user still
    // unknown.
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kUserPath) == 1; }));
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_FALSE(tb->currentUser());
    cloud.http().releaseHeld();
    await(std::move(started));

    EXPECT_EQ(userSeenAtLogin, QList<bool>{false});
    ASSERT_TRUE(tb->currentUser());
    EXPECT_EQ(tb->currentUser()->email, QStringLiteral("engineer@example.com"));
    const auto& requests = cloud.http().requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, kUserPath);
    EXPECT_EQ(requests[1].path, kQueryPath);
}

TEST_F(LoginState, ATokenAnEarlierRunLeftInThePreferencesRestoresTheLoginAndMovesIntoTheSecureStore)
{
    const auto pair = cloud.issueTokens();
    // Only the access token is put here, under the key the secure store uses too; the start must
    // move it, not copy it.
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("tb_client.jwt_token"), pair.token));
    await(tb->initialize());
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.jwt_token")), pair.token);
    EXPECT_FALSE(prefs.store->contains(QStringLiteral("tb_client.jwt_token")));
}

// A restore whose refresh fails is raised and leaves the user logged out for now;
// only the platform's refusal ends the session, so after an outage the next start
// (or the account tab's retry) logs in with the same stored pair.
struct RestoreRow {
    const char* name;
    support::FakeResponse tokenReply;
    bool sessionKept;
};

// GoogleTest finds this by argument type and prints the row's name in a failure instead of its
// bytes.
void PrintTo(const RestoreRow& row, std::ostream* os) { *os << row.name; }

// LoginState already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class FailedRestore : public LoginState, public testing::WithParamInterface<RestoreRow> {};

TEST_P(FailedRestore, IsRaisedAndKeepsTheTokensUnlessRefused)
{
    const RestoreRow& row = GetParam();
    const QString refresh = cloud.issueTokens().refreshToken;
    // The access token is expired and the refresh token good, so initialize() has to go through
    // /api/auth/token, where the row's reply meets it.
    storeTokens({support::expiredJwt(clock.nowMs(), QStringLiteral("old")), refresh});
    cloud.failNext("POST", QStringLiteral("/api/auth/token"), row.tokenReply);
    EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(tb->initialize()));
    support::processEvents();
    EXPECT_FALSE(tb->loggedIn());
    EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.refresh_token")), row.sessionKept ? refresh : QString());
    EXPECT_EQ(secure.values.contains(QStringLiteral("tb_client.jwt_token")), row.sessionKept);

    // The second start meets no prepared failure. After "platformDown" the pair is still stored,
    // so the refresh works and the user is logged in; after "refused" nothing is stored, so the
    // start ends without an error and stays logged out.
    await(tb->initialize());
    EXPECT_EQ(tb->loggedIn(), row.sessionKept);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FailedRestore,
    testing::Values(RestoreRow{"unreachable", support::FakeResponse::drop(), true},
                    RestoreRow{"platformDown", support::FakeCloud::errorReply(500, 2, "down"), true},
                    RestoreRow{"refused", support::FakeCloud::errorReply(401, 10, "Token is invalid"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginState, ConcurrentSyncsShareOneRequestAndAForcedOneJoinsIt)
{
    installTokens();
    holdUserReplies();
    auto first = tb->syncCurrentUser();
    auto second = tb->syncCurrentUser();
    // Force passes over a cached user, but not over a request already under way.
    auto forced = tb->syncCurrentUser(true);
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kUserPath) == 1; }));
    cloud.http().releaseHeld();
    // QCoro tasks can be moved but not copied, so the list holds pointers and each task is moved
    // into await().
    for (auto* task : {&first, &second, &forced}) {
        const auto user = await(std::move(*task));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->email, QStringLiteral("engineer@example.com"));
    }
    EXPECT_EQ(requestsTo(kUserPath), 1);

    // Cached now: no request without force, a new one with it.
    EXPECT_TRUE(await(tb->syncCurrentUser()));
    EXPECT_EQ(requestsTo(kUserPath), 1);
    auto again = tb->syncCurrentUser(true);
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kUserPath) == 2; }));
    cloud.http().releaseHeld();
    EXPECT_TRUE(await(std::move(again)));
}

TEST_F(LoginState, ALogoutDuringAUserLoadNeverPublishesItsUser)
{
    installTokens();
    holdUserReplies();
    QSignalSpy published(tb.get(), &client::TbClientService::currentUserChanged);
    auto load = tb->syncCurrentUser();
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kUserPath) == 1; }));

    // The state turns logged out before the logout task ends, so the reply released next belongs
    // to a session already closed.
    auto logout = tb->logout();
    EXPECT_FALSE(tb->loggedIn());
    cloud.http().releaseHeld();
    EXPECT_FALSE(await(std::move(load)));
    // The rest of the logout waits out this delay on the fixture's clock, so time has to move
    // before the task is awaited.
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(logout));

    EXPECT_FALSE(tb->currentUser());
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(tb->client().accessToken());
    EXPECT_TRUE(secure.values.isEmpty());
}

TEST_F(LoginState, CallersWaitingOnAUserLoadEndCancelledWhenTheServiceGoes)
{
    installTokens();
    holdUserReplies();
    auto initialize = tb->initialize();
    auto waiting = tb->syncCurrentUser();
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kUserPath) == 1; }));
    // Destroys the service with the reply still held. Both tasks depend on that one request and
    // must end with Cancelled, or their callers would stay suspended.
    tb.reset();
    EXPECT_TRUE(support::failureOf<client::Cancelled>(std::move(waiting)));
    EXPECT_TRUE(support::failureOf<client::Cancelled>(std::move(initialize)));
}

TEST_F(LoginState, AFailedUserLoadIsLoggedAndGivesNoUser)
{
    installTokens();
    cloud.failNext("GET", kUserPath, support::FakeCloud::errorReply(500, 2, "user store down"));
    EXPECT_FALSE(await(tb->syncCurrentUser()));
    // A failed user load is not a failed login: the caller gets an empty user, the error goes to
    // the log and the session stays.
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_TRUE(logs.contains(QStringLiteral("syncCurrentUser failed: ")));
    EXPECT_TRUE(logs.contains(QStringLiteral("user store down")));
}

TEST_F(LoginState, LoggedOutSyncAsksNothing)
{
    EXPECT_FALSE(await(tb->syncCurrentUser(true)));
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

TEST_F(LoginState, LoginFromTokenInstallsThePairAndLoadsTheUser)
{
    const auto pair = cloud.issueTokens();
    const auto auth = await(tb->loginFromToken(pair.token, pair.refreshToken));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->sub, QStringLiteral("engineer@example.com"));
    EXPECT_TRUE(tb->loggedIn());
    ASSERT_TRUE(tb->currentUser());
    EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.refresh_token")), pair.refreshToken);

    // An expired token installs, but leaves the login state logged out.
    const auto expired = await(tb->loginFromToken(support::expiredJwt(clock.nowMs(), QStringLiteral("e")), QString()));
    EXPECT_TRUE(expired);
    EXPECT_FALSE(tb->loggedIn());
    EXPECT_FALSE(tb->currentUser());
}

TEST_F(LoginState, ARefreshThatFailsLogsTheUserOutThroughTheClient)
{
    installTokens();
    // One second past the access token's life, so the request below needs a refresh first, and
    // that refresh is refused.
    clock.advance(cloud.accessLifetimeMs + 1000);
    cloud.failNext("POST", QStringLiteral("/api/auth/token"), support::FakeCloud::errorReply(401, 10, "refused"));
    EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(tb->client().get(kUserPath)));
    // The call was made on the client, not on the service, so the wait allows the login state to
    // change after the error is raised.
    EXPECT_TRUE(support::waitUntil([&] { return !tb->loggedIn(); }));
}

TEST_F(LoginState, PlatformAdministratorsByRoleInAnyCaseAndOnlyWhileLoggedIn)
{
    cloud.user["roles"] = Json::array({"viewer", " QEV-Platform-ADMIN "});
    const auto pair = cloud.issueTokens();
    await(tb->loginFromToken(pair.token, pair.refreshToken));
    EXPECT_TRUE(tb->isPlatformAdmin());

    // The user is cached by now; without force the new roles would not be fetched.
    cloud.user["roles"] = Json::array({"Ziv-Admin"});
    (void)await(tb->syncCurrentUser(true));
    EXPECT_TRUE(tb->isPlatformAdmin());

    // The whole name has to match: ziv-administrator begins with ziv-admin and still does not
    // count.
    cloud.user["roles"] = Json::array({"ziv-administrator"});
    (void)await(tb->syncCurrentUser(true));
    EXPECT_FALSE(tb->isPlatformAdmin());

    // Makes the user an administrator again, so that the false after logout() comes from the
    // logout and not from the roles.
    cloud.user["roles"] = Json::array({"ziv-admin"});
    (void)await(tb->syncCurrentUser(true));
    auto logout = tb->logout();
    EXPECT_FALSE(tb->isPlatformAdmin());
    clock.advance(cloud::kLogoutDelayMs);
    await(std::move(logout));
}

struct NameRow {
    const char* name;
    const char* user;  // fields merged into the fake's user, which the fake also signs into the token
    bool loads;        // false: the user request fails
    const char* firstNameFirst;
    const char* lastNameFirst;  // null: none
};

void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class DisplayName : public LoginFixture, public testing::WithParamInterface<NameRow> {};

TEST_P(DisplayName, FollowsTheUserThenTheToken)
{
    const NameRow& row = GetParam();
    Json user = Json::parse(R"({"id":{"entityType":"USER","id":"5d0c6a50-0000-4000-8000-000000000001"},)"
                            R"("email":"","authority":"TENANT_ADMIN"})");
    // Replaces whole top-level keys: the "email" row's address takes the place of the empty one
    // above, while id and authority stay.
    user.update(Json::parse(row.user));
    // Has to come before issueTokens(), which signs this user's fields into the token.
    cloud.user = user;
    if (!row.loads)
        cloud.failNext("GET", kUserPath, support::FakeCloud::errorReply(500, 2, "down"));
    const auto pair = cloud.issueTokens();
    await(tb->loginFromToken(pair.token, pair.refreshToken));
    const auto optText = [](const std::optional<QString>& text) { return text ? text->toStdString() : "<none>"; };
    EXPECT_EQ(optText(tb->getDisplayName(false)), row.firstNameFirst);
    EXPECT_EQ(optText(tb->getDisplayName(true)), row.lastNameFirst);
}

// The first four sources are tried in order: display name, user name, first and last name, email.
// Each is trimmed, and a blank one counts as absent. In "bothNames" the display name is a blank
// and the user name empty, so the names are joined as "Ada Field", or "Field Ada" with the last
// name first; a single name stands without a stray space.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayName,
    testing::Values(
        NameRow{"displayName", R"({"displayName":" Ada F. ","userName":"ada"})", true, "Ada F.", "Ada F."},
        NameRow{"userName", R"({"displayName":"  ","userName":" ada "})", true, "ada", "ada"},
        NameRow{"bothNames", R"({"displayName":" ","userName":"","firstName":" Ada ","lastName":"Field"})", true,
                "Ada Field", "Field Ada"},
        NameRow{"lastNameOnly", R"({"lastName":"Field"})", true, "Field", "Field"},
        NameRow{"email", R"({"firstName":" ","email":" ada@example.com "})", true, "ada@example.com",
                "ada@example.com"},
        // No user: the token's names, else its subject (its user id when the subject is blank).
        NameRow{"tokenNames", R"({"firstName":"Ada","lastName":"Field"})", false, "Ada Field", "Field Ada"},
        NameRow{"tokenSubject", R"({})", true, "5d0c6a50-0000-4000-8000-000000000001",
                "5d0c6a50-0000-4000-8000-000000000001"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
