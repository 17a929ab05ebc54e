/*
 * Checks the step from the provider's redirect to a logged-in user. The web view reports each
 * address to SsoCallbackFlow::handle(), which says whether the flow takes it; a valid callback
 * starts an exchange of the code through the login service, and the outcome arrives later as
 * succeeded or as an error text. The table covers addresses that end without an exchange, and the
 * Exchange tests cover repeats, failures and leaving midway. The last tests check the
 * authorization address, the random state and the redirect address by themselves.
 */
#include "login_fixture.h"

#include "ui/pages/login/sso_callback_flow.h"

#include <QSignalSpy>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using client::SsoCallbackFlow;
using logintest::LoginFixture;
using support::await;

const QString kState = QStringLiteral("s-123");

struct CallbackRow {
    const char* name;
    const char* base;  // the platform address
    const char* url;   // what the web view reports
    // True when the flow takes the address for itself, even if only to show an error; false leaves
    // it to the web view.
    bool handled;
    const char* banner;  // after the test
};

void PrintTo(const CallbackRow& row, std::ostream* os) { *os << row.name; }

class CallbackTest : public LoginFixture, public testing::WithParamInterface<CallbackRow> {};

// None of these rows starts an exchange: no request leaves.
TEST_P(CallbackTest, DecidesWhatIsACallback)
{
    const CallbackRow& row = GetParam();
    SsoCallbackFlow flow(*tb, QUrl(QString::fromLatin1(row.base)), kState);
    EXPECT_EQ(flow.handle(QUrl(QString::fromUtf8(row.url))), row.handled);
    EXPECT_EQ(flow.errorText(), QString::fromUtf8(row.banner));
    EXPECT_FALSE(flow.exchanging());
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

// An address is first matched by scheme, host, port and exact path. Port 443 written out equals
// the https default and matches, while 8443 does not. Then the provider's error is looked at, next
// the state, last the code: "descriptionWins" has no state and still shows the provider's text,
// and "noState" has a code but fails on the state. A description that is present but blank hides
// the error key, so that row goes on to the missing code. The state is trimmed before it is
// compared.
INSTANTIATE_TEST_SUITE_P(
    Rows, CallbackTest,
    testing::Values(
        CallbackRow{"otherHost", "https://cloud.test", "https://evil.test/oauth-callback?state=s-123&code=c", false, ""},
        CallbackRow{"otherScheme", "https://cloud.test", "http://cloud.test/oauth-callback?state=s-123&code=c", false,
                    ""},
        CallbackRow{"otherPort", "https://cloud.test", "https://cloud.test:8443/oauth-callback?state=s-123&code=c",
                    false, ""},
        CallbackRow{"explicitDefaultPort", "https://cloud.test", "https://cloud.test:443/oauth-callback?state=s-123",
                    true, "The authorization code is missing"},
        CallbackRow{"explicitPortInBase", "http://cloud.test:80", "http://cloud.test/oauth-callback?state=s-123", true,
                    "The authorization code is missing"},
        CallbackRow{"otherPath", "https://cloud.test", "https://cloud.test/oauth-callback/x?state=s-123&code=c", false,
                    ""},
        CallbackRow{"htmlPath", "https://cloud.test", "https://cloud.test/oauth-callback.html?error=access_denied",
                    true, "access_denied"},
        CallbackRow{"descriptionWins", "https://cloud.test",
                    "https://cloud.test/oauth-callback?error=access_denied&error_description=%20User+cancelled%20",
                    true, "User cancelled"},
        CallbackRow{"blankDescriptionHidesError", "https://cloud.test",
                    "https://cloud.test/oauth-callback?error_description=%20&error=access_denied&state=s-123", true,
                    "The authorization code is missing"},
        CallbackRow{"noState", "https://cloud.test", "https://cloud.test/oauth-callback?code=c", true, "State check failed"},
        CallbackRow{"blankState", "https://cloud.test", "https://cloud.test/oauth-callback?state=%20&code=c", true,
                    "State check failed"},
        CallbackRow{"otherState", "https://cloud.test", "https://cloud.test/oauth-callback?state=s-124&code=c", true,
                    "State check failed"},
        CallbackRow{"stateInBlanks", "https://cloud.test", "https://cloud.test/oauth-callback?state=%20s-123%20&code=%20",
                    true, "The authorization code is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

class Exchange : public LoginFixture {
protected:
    Exchange() { flow = std::make_unique<SsoCallbackFlow>(*tb, cloud.baseUrl(), kState); }

    [[nodiscard]] QUrl callback(const QString& code) const
    {
        // Starts from the flow's own redirect address, so it matches whatever port the fake cloud
        // uses. The code goes in unescaped and must hold no characters special to a query.
        QUrl url = flow->redirectUri();
        url.setQuery(QStringLiteral("state=") + kState + QStringLiteral("&code=") + code);
        return url;
    }

    [[nodiscard]] int exchanges() const { return requestsTo(QStringLiteral("/api/auth/sso-callback")); }

    // Held by pointer so that a test can destroy the flow in the middle of an exchange.
    std::unique_ptr<SsoCallbackFlow> flow;
};

TEST_F(Exchange, ACallbackReportedThreeTimesExchangesOnceAndCancelsEverythingMeanwhile)
{
    int cleared = 0;
    flow->setClearWebData([&]() -> QCoro::Task<> {
        ++cleared;
        co_return;
    });
    QSignalSpy succeeded(flow.get(), &SsoCallbackFlow::succeeded);
    // Despite the call's name this prepares a good reply, held back to keep the exchange open. The
    // access token comes from the fake itself, so the login that follows is accepted.
    cloud.failNext("POST", QStringLiteral("/api/auth/sso-callback"),
                   support::FakeResponse::json(client::Json{{"token", client::str(cloud.issueTokens().token)},
                                                            {"refreshToken", "r.r.r"}})
                       .held());
    // A web view may report one navigation several times. Every report has to be taken, but a
    // second exchange would spend the same one-time code again.
    for (int report = 0; report < 3; ++report)
        EXPECT_TRUE(flow->handle(callback(cloud.ssoCode)));
    EXPECT_TRUE(flow->exchanging());
    // While the exchange runs even a foreign address is taken, so the view cannot move away; the
    // same address is refused again at the end of the test.
    EXPECT_TRUE(flow->handle(QUrl(QStringLiteral("https://elsewhere.test/"))));
    ASSERT_TRUE(support::waitUntil([&] { return exchanges() == 1; }));
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return succeeded.count() == 1; }));

    EXPECT_EQ(exchanges(), 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(flow->exchanging());
    EXPECT_TRUE(tb->loggedIn());
    const auto body = cloud.http().requestsTo(QStringLiteral("/api/auth/sso-callback"))[0].json();
    // OAuth ties a code to the redirect address it was issued for, so the exchange has to send
    // that same address.
    EXPECT_EQ(client::qs(body.value("redirectUri", "")), cloud.baseUrl().toString() + QStringLiteral("/oauth-callback"));
    // Not exchanging any more: addresses elsewhere go to the web view again.
    EXPECT_FALSE(flow->handle(QUrl(QStringLiteral("https://elsewhere.test/"))));
}

TEST_F(Exchange, AFailedExchangeShowsItsMessageLogsItAndAllowsAnotherTry)
{
    QSignalSpy succeeded(flow.get(), &SsoCallbackFlow::succeeded);
    EXPECT_TRUE(flow->handle(callback(QStringLiteral("wrong"))));
    // handle() returned true before the platform answered; the refusal shows only once the
    // exchange is over.
    ASSERT_TRUE(support::waitUntil([&] { return !flow->exchanging(); }));
    EXPECT_EQ(flow->errorText(), QStringLiteral("Authentication failed"));
    EXPECT_TRUE(logs.contains(QStringLiteral("SSO login failed: Authentication failed")));
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(tb->loggedIn());

    // The same state is accepted again: a failed exchange does not use it up.
    EXPECT_TRUE(flow->handle(callback(cloud.ssoCode)));
    EXPECT_TRUE(flow->errorText().isEmpty());  // an exchange starting clears the banner
    ASSERT_TRUE(support::waitUntil([&] { return succeeded.count() == 1; }));
}

TEST_F(Exchange, AClearingFailureIsLoggedAndTheLoginStillSucceeds)
{
    // The co_return is never reached but makes the lambda a coroutine, so the exception is stored
    // in the task and raised where it is awaited. Without it the throw would leave the call
    // itself.
    flow->setClearWebData([]() -> QCoro::Task<> {
        throw std::runtime_error("storage locked");
        co_return;
    });
    QSignalSpy succeeded(flow.get(), &SsoCallbackFlow::succeeded);
    flow->handle(callback(cloud.ssoCode));
    ASSERT_TRUE(support::waitUntil([&] { return succeeded.count() == 1; }));
    EXPECT_TRUE(logs.contains(QStringLiteral("clear webview data failed: storage locked")));
}

TEST_F(Exchange, LeavingDuringTheExchangeLetsTheLoginFinishInTheBackground)
{
    cloud.failNext("POST", QStringLiteral("/api/auth/sso-callback"),
                   support::FakeResponse::json(client::Json{{"token", client::str(cloud.issueTokens().token)},
                                                            {"refreshToken", "r.r.r"}})
                       .held());
    flow->handle(callback(cloud.ssoCode));
    ASSERT_TRUE(support::waitUntil([&] { return exchanges() == 1; }));
    // Destroys the flow while the reply is still held. The login has to be carried on by tb, so
    // nothing in it may depend on the flow from here on.
    flow.reset();
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return tb->loggedIn() && tb->currentUser(); }));
}

TEST(AuthUrl, SetsTheFiveKeysAndKeepsTheProvidersOwn)
{
    // The provider's address already carries a query. The tenant's %26 has to stay encoded, or
    // "a&b" would split into two items; scope and client_id clash with keys the function sets and
    // must be replaced, not added a second time.
    client::SsoLoginConfig config{QStringLiteral("https://idp.test/authorize?tenant=a%26b&scope=old&client_id=x"),
                                  QStringLiteral("app id")};
    const QUrl url = client::buildAuthUrl(config, QUrl(QStringLiteral("https://cloud.test/oauth-callback")),
                                          QStringLiteral("st"));
    EXPECT_EQ(url.host(), QStringLiteral("idp.test"));
    EXPECT_EQ(url.path(), QStringLiteral("/authorize"));
    const QUrlQuery query(url);
    // Decodes fully, so the values compare as plain text: %26 reads as "&".
    const auto value = [&](const char* key) { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    EXPECT_EQ(value("tenant"), QStringLiteral("a&b"));
    EXPECT_EQ(value("client_id"), QStringLiteral("app id"));
    EXPECT_EQ(value("response_type"), QStringLiteral("code"));
    EXPECT_EQ(value("redirect_uri"), QStringLiteral("https://cloud.test/oauth-callback"));
    EXPECT_EQ(value("scope"), QStringLiteral("openid profile email"));
    EXPECT_EQ(value("state"), QStringLiteral("st"));
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("scope")).size(), 1);
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("client_id")).size(), 1);
}

TEST(OAuthState, CarriesAtLeast128RandomBits)
{
    const QString a = client::createOAuthState();
    const QString b = client::createOAuthState();
    // 32 hex characters are the least that pass: 32 * 4 = 128.
    EXPECT_GE(a.size() * 4, 128);  // hex: four bits a character
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(a).hasMatch());
    EXPECT_NE(a, b);
}

TEST(RedirectUri, IsThePlatformAddressWithTheCallbackPath)
{
    // The address's closing slash must not double the one that starts the path.
    EXPECT_EQ(client::ssoRedirectUri(QUrl(QStringLiteral("https://cloud.test/"))).toString(),
              QStringLiteral("https://cloud.test/oauth-callback"));
    EXPECT_EQ(client::ssoRedirectUri(QUrl(QStringLiteral("https://cloud.test:8443"))).toString(),
              QStringLiteral("https://cloud.test:8443/oauth-callback"));
}

}  // namespace
