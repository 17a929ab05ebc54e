#include "app/config/app_config_bloc.h"
#include "src/starter/agreement_page.h"
#include "src/starter/app_start_error_page.h"
#include "src/starter/app_starter.h"
#include "src/starter/terms_acceptance.h"
#include "src/navigation/router.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/test_services.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

class FailingRepo final : public shell::StartRepo {
public:
    QCoro::Task<app::AppConfig> initApp() override
    {
        throw std::runtime_error("the configuration cannot be read");
        co_return app::AppConfig::initial();
    }
};

// A cloud login restore that fails after a while, as an unreachable platform would.
class SlowFailingLogin final : public client::LoginState {
public:
    explicit SlowFailingLogin(client::Clock& clock) : _clock(clock) {}

    bool value() const override { return false; }

    QCoro::Task<> initialize() override
    {
        co_await _clock.sleep(30000);
        throw std::runtime_error("platform unreachable");
    }

private:
    client::Clock& _clock;
};

const QByteArray kTerms = "# Terms\n\nUse it well.\n";
const QByteArray kPrivacy = "# Privacy\n\nNothing leaves this computer.\n";

// A whole start: the real start repository over the services built with fakes and
// temporary assets, time on a fake clock.
class StartFlow : public testing::Test {
protected:
    StartFlow()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("assets")));
        writeAsset("tos.md", kTerms);
        writeAsset("pp.md", kPrivacy);
    }

    void writeAsset(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QStringLiteral("assets/") + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    [[nodiscard]] QString prefsPath() const { return services.preferencePath(); }

    void storeDigests(const QByteArray& terms, const QByteArray& privacy)
    {
        client::PreferenceStore prefs(prefsPath());
        ASSERT_TRUE(prefs.setString(QStringLiteral("tos"), shell::sha256Hex(QString::fromUtf8(terms))));
        ASSERT_TRUE(prefs.setString(QStringLiteral("pp"), shell::sha256Hex(QString::fromUtf8(privacy))));
    }

    void start(shell::StartRepo* repo = nullptr, client::LoginState* login = nullptr)
    {
        shell::AppStarterOptions options;
        options.nativeLibraryPath = dir.filePath(QStringLiteral("missing/libwydata.so"));
        options.assetRoot = dir.path();
        options.repo = repo;
        options.exitProcess = [this](int code) { exitCode = code; };
        services.otherLogin = login;
        starter = new shell::AppStarter(&window, &window, std::move(options), &*services);
        starter->run();
    }

    [[nodiscard]] shell::Router& router() { return starter->router(); }

    template <typename Page>
    Page* page()
    {
        return qobject_cast<Page*>(router().currentPage());
    }

    QTemporaryDir dir;
    support::TestServices services;
    support::FakeClock& clock = services.clock;
    support::FakeConnectivityMonitor& monitor = services.monitor;
    QWidget window;
    shell::AppStarter* starter = nullptr;  // owned by the window
    std::optional<int> exitCode;
};

TEST_F(StartFlow, AFirstRunOpensTheAgreementAfterTheSplash)
{
    support::ConsoleCapture console;
    start();
    EXPECT_EQ(router().location(), QStringLiteral("/splash"));
    clock.advance(599);
    EXPECT_EQ(router().location(), QStringLiteral("/splash"));
    clock.advance(1);
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    const QString printed = console.take();
    EXPECT_TRUE(printed.contains(QStringLiteral("App启动耗时:0 ms"))) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("native data library not found")), 1) << printed.toStdString();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(920, 680));
    EXPECT_EQ(window.minimumSize(), QSize(640, 320));
}

TEST_F(StartFlow, TheCloudLoginRestoreNeitherDelaysNorStopsTheStart)
{
    SlowFailingLogin login(clock);
    support::ConsoleCapture console;
    start(nullptr, &login);
    clock.advance(600);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    clock.advance(30000);
    EXPECT_TRUE(console.take().contains(QStringLiteral("TbClientService 初始化失败: platform unreachable")));
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
}

TEST_F(StartFlow, MatchingDigestsOpenTheDeviceListDirectly)
{
    storeDigests(kTerms, kPrivacy);
    start();
    clock.advance(600);
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
    EXPECT_EQ(router().depth(), 1);
}

TEST_F(StartFlow, OneChangedByteInThePrivacyPolicyAsksAgain)
{
    storeDigests(kTerms, kPrivacy);
    QByteArray changed = kPrivacy;
    changed[changed.size() - 2] = '!';
    writeAsset("pp.md", changed);
    start();
    clock.advance(600);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
}

TEST_F(StartFlow, TheLoadedConfigurationReplacesTheInitialOne)
{
    monitor.current = {app::NetConnect::ethernet, app::NetConnect::vpn};
    {
        client::PreferenceStore prefs(prefsPath());
        ASSERT_TRUE(prefs.setString(QStringLiteral("app-config"), QStringLiteral(R"({"languageIndex":3})")));
    }
    start();
    EXPECT_EQ(starter->config().state().language, l10n::Language::ru_RU);
    EXPECT_EQ(starter->config().state().netConnect, app::NetConnect::ethernet);
    clock.advance(600);
}

TEST_F(StartFlow, AFailedLoadGoesToTheStartErrorWithItsText)
{
    FailingRepo repo;
    start(&repo);
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/start_error"));
    auto* error = page<shell::AppStartErrorPage>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorText(), QStringLiteral("the configuration cannot be read"));
    EXPECT_EQ(starter->config().state(), app::AppConfig::initial());
}

class Agreement : public StartFlow {
protected:
    shell::AgreementPage* open()
    {
        start();
        clock.advance(600);
        support::processEvents();
        auto* agreement = page<shell::AgreementPage>();
        EXPECT_NE(agreement, nullptr);
        if (agreement) {
            EXPECT_FALSE(agreement->loading());
        }
        return agreement;
    }
};

TEST_F(Agreement, AgreeingStoresBothDigestsAndTheNextStartSkipsThePage)
{
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    QTest::mouseClick(agreement->agreeButton(), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
    client::PreferenceStore prefs(prefsPath());
    EXPECT_EQ(prefs.getString(QStringLiteral("tos")), shell::sha256Hex(QString::fromUtf8(kTerms)));
    EXPECT_EQ(prefs.getString(QStringLiteral("pp")), shell::sha256Hex(QString::fromUtf8(kPrivacy)));
    EXPECT_EQ(prefs.getString(QStringLiteral("tos"))->size(), 64);
    EXPECT_FALSE(exitCode.has_value());
}

TEST_F(Agreement, DisagreeingExitsWithZeroAndStoresNothing)
{
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    QTest::mouseClick(agreement->disagreeButton(), Qt::LeftButton);
    EXPECT_EQ(exitCode, std::optional<int>(0));
    client::PreferenceStore prefs(prefsPath());
    EXPECT_FALSE(prefs.contains(QStringLiteral("tos")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("pp")));
}

TEST_F(Agreement, TextsThatFailedToLoadCannotBeAgreedTo)
{
    QFile::remove(dir.filePath(QStringLiteral("assets/pp.md")));
    support::ConsoleCapture console;
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    EXPECT_TRUE(console.take().contains(QStringLiteral("Failed to load agreement content: ")));
    EXPECT_FALSE(agreement->agreeButton()->isEnabled());
    QTest::mouseClick(agreement->agreeButton(), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    EXPECT_FALSE(client::PreferenceStore(prefsPath()).contains(QStringLiteral("tos")));
}

}  // namespace
