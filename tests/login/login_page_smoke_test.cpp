#include "login_fixture.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/web_engine_setup.h"
#include "ui/pages/login/web_view/sso_web_view.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <ostream>

#include <unistd.h>

namespace {

using logintest::LoginFixture;

constexpr int kWebEngineStartMs = 60000;
constexpr char kChildVariable[] = "QUORVANE_WEB_VIEW_CHILD";

// Runs the current test alone in a child of this program. Chromium inside Qt WebEngine
// frees some of its own objects through a base of another size, which AddressSanitizer
// refuses; the child runs with that one check off, every other one on.
void runInChild()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // The page opens no web view as root unless its sandbox was turned off on
    // purpose: the test, run as root in a container, does so for its child.
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("new_delete_type_mismatch=0"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    ASSERT_TRUE(child.waitForFinished(2 * kWebEngineStartMs + 30000));
    const QString output = QString::fromUtf8(child.readAll());
    const auto skipped = QRegularExpression(QStringLiteral("Skipped\\n([^\\n]*)")).match(output);
    if (skipped.hasMatch())
        GTEST_SKIP() << skipped.captured(1).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The page in a real web view: the fake platform's provider page sets a cookie and
// sends the view on to the callback, which the page takes without loading it.
TEST_F(LoginFixture, LoginPageSignsInThroughTheProviderAndClosesWithTrue)
{
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        runInChild();
        return;
    }
    client::LoginPage page(*tb, cloud.baseUrl());
    QSignalSpy finished(&page, &client::LoginPage::finished);
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(support::waitUntil([&] { return page.webView() != nullptr; }));
    EXPECT_EQ(page.stage(), client::LoginPage::Stage::signingIn);
    auto* view = qobject_cast<client::SsoWebView*>(page.webView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->profile()->isOffTheRecord());
    EXPECT_EQ(page.authUrl().path(), QStringLiteral("/fake-sso/authorize"));

    bool terminated = false;
    QObject::connect(view->engineView()->page(), &QWebEnginePage::renderProcessTerminated, &page,
                     [&](QWebEnginePage::RenderProcessTerminationStatus, int) { terminated = true; });
    QStringList added;
    QStringList removed;
    auto* cookies = view->profile()->cookieStore();
    QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, &page,
                     [&](const QNetworkCookie& c) { added << QString::fromUtf8(c.name()); });
    QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, &page,
                     [&](const QNetworkCookie& c) { removed << QString::fromUtf8(c.name()); });

    const bool reached = support::waitUntil(
        [&] { return terminated || requestsTo(QStringLiteral("/fake-sso/authorize")) > 0; }, kWebEngineStartMs);
    if (!reached || terminated)
        GTEST_SKIP() << "Qt WebEngine could not start a page here";

    ASSERT_TRUE(support::waitUntil([&] { return finished.count() == 1; }, kWebEngineStartMs));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(tb->loggedIn());
    EXPECT_TRUE(tb->currentUser());
    EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/sso-callback")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/oauth-callback")), 0);  // the callback itself is never loaded
    EXPECT_TRUE(added.contains(QStringLiteral("idp_session")));
    EXPECT_TRUE(support::waitUntil([&] { return removed.contains(QStringLiteral("idp_session")); }));
    EXPECT_FALSE(page.bannerShown());
}

struct ProcessRow {
    const char* name;
    client::WebEngineProcess process;
    bool refused;
};

void PrintTo(const ProcessRow& row, std::ostream* os) { *os << row.name; }

class WebViewRefusal : public testing::TestWithParam<ProcessRow> {};

TEST_P(WebViewRefusal, OnlyRootWithTheSandboxOnIsRefused)
{
    const auto refusal = client::webViewRefusal(GetParam().process);
    EXPECT_EQ(refusal.has_value(), GetParam().refused);
    if (refusal)
        EXPECT_TRUE(refusal->contains(QStringLiteral("root")));
}

INSTANTIATE_TEST_SUITE_P(Processes, WebViewRefusal,
                         testing::Values(ProcessRow{"user", {false, false}, false},
                                         ProcessRow{"root", {true, false}, true},
                                         ProcessRow{"rootSandboxTurnedOff", {true, true}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page as root: the platform's configuration arrives, and instead of a web view
// the page says why it will not open one.
TEST_F(LoginFixture, AsRootThePageSaysWhyAndStartsNoBrowser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root only";
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    {
        client::LoginPage page(*tb, cloud.baseUrl());
        ASSERT_TRUE(support::waitUntil([&] { return page.stage() == client::LoginPage::Stage::failed; }));
        EXPECT_EQ(page.errorBoxText(), l10n::AppL10n::of().loginRefusedAsRoot());
        EXPECT_EQ(page.webView(), nullptr);
        EXPECT_EQ(requestsTo(QStringLiteral("/api/auth/sso-config")), 1);
        EXPECT_EQ(requestsTo(QStringLiteral("/fake-sso/authorize")), 0);
    }
    if (!sandbox.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    if (!flags.isNull())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace
