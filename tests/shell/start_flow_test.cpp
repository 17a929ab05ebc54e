/*
 * Runs whole start-ups in real windows over faked services and checks which page the router ends
 * on: agreement, device list or start error. A test first puts its asset files and stored
 * preferences in place, because start() builds the starter and runs it at once. It then moves the
 * fake clock past the 600 ms splash and reads the route. Consent lasts between runs only as two
 * digests in the preference file, which startAgain() checks by starting a second time over the
 * same folders.
 */
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "support/await.h"
#include "support/english_texts.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/test_services.h"
#include "ui/shell/router.h"
#include "ui/shell/title_bar.h"
#include "ui/starter/agreement_page.h"
#include "ui/starter/app_start_error_page.h"
#include "ui/starter/app_starter.h"
#include "ui/starter/terms_acceptance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>

namespace {

class FailingRepo final : public shell::StartRepo {
public:
    QCoro::Task<app::AppConfig> initApp() override
    {
        throw std::runtime_error("the configuration cannot be read");
        // Never reached, but the co_return makes this function a coroutine. Without it the
        // exception would leave from the call itself instead of from awaiting the task.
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
        // Far longer than the 600 ms splash, so a test can see the start finish while the restore
        // is still pending.
        co_await _clock.sleep(30000);
        throw std::runtime_error("platform unreachable");
    }

private:
    client::Clock& _clock;
};

// What the start-up must compare: the digest of the file's bytes as they are.
QString digestOfBytes(const QByteArray& bytes)
{
    // Hashes the raw bytes without decoding them, so a byte-order mark or a different line end
    // gives a different digest. The result is lowercase hex.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

const QByteArray kTerms = "# Terms\n\nUse it well.\n";
const QByteArray kPrivacy = "# Privacy\n\nNothing leaves this computer.\n";

// A whole start: the real start repository over the services built with fakes and
// temporary assets, time on a fake clock.
class StartFlow : public testing::Test {
protected:
    StartFlow()
    {
        // The files go into an "assets" folder below the root that is handed to the starter as
        // assetRoot.
        QDir().mkpath(dir.filePath(QStringLiteral("assets")));
        writeAsset("tos.md", kTerms);
        writeAsset("pp.md", kPrivacy);
    }

    void writeAsset(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QStringLiteral("assets/") + QString::fromLatin1(name)));
        // A failed assertion leaves only this helper and the caller goes on. Truncating lets a
        // test replace a default text with a shorter one and leave no old bytes behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    [[nodiscard]] QString prefsPath() const { return services.preferencePath(); }

    // Puts the preference file in the state an earlier consent leaves: one digest under "tos" and
    // one under "pp". Call it before start().
    void storeDigests(const QByteArray& terms, const QByteArray& privacy)
    {
        client::PreferenceStore prefs(prefsPath());
        ASSERT_TRUE(prefs.setString(QStringLiteral("tos"), digestOfBytes(terms)));
        ASSERT_TRUE(prefs.setString(QStringLiteral("pp"), digestOfBytes(privacy)));
    }

    // A null repo stands for the real start repository. The login is set before the services are
    // handed to the starter.
    void start(shell::StartRepo* repo = nullptr, client::LoginState* login = nullptr)
    {
        services.otherLogin = login;
        startWith(*services, repo);
    }

    // A later run: services of its own over the same folders and preference file, as
    // the next process builds them.
    void startAgain()
    {
        // The folders, secure store, clock, monitor and login are those of the first run, so what
        // the second run knows comes from them and not from objects the first run built.
        client::AppServicesOptions options;
        options.roots = services.roots();
        // A fixed locale keeps the outcome independent of the machine's own.
        options.systemLocale = QLocale(QStringLiteral("en_US"));
        options.secureStore = &services.secure;
        options.clock = &clock;
        options.monitor = &monitor;
        options.login = &services.login;
        laterRuns.push_back(std::make_unique<client::AppServices>(std::move(options)));
        startWith(*laterRuns.back(), nullptr);
    }

    // Each start runs in a window of its own.
    void startWith(client::AppServices& run, shell::StartRepo* repo)
    {
        // Earlier windows stay in the vector, so a first run is still alive while a second one
        // starts.
        windows.push_back(std::make_unique<QWidget>());
        QWidget& window = *windows.back();
        shell::AppStarterOptions options;
        // This folder is never created, which is what makes the start print that the native
        // library was not found.
        options.nativeLibraryPath = dir.filePath(QStringLiteral("missing/libwydata.so"));
        options.assetRoot = dir.path();
        options.repo = repo;
        // Records the code instead of ending the test process; an empty exitCode means that no
        // exit was asked for.
        options.exitProcess = [this](int code) { exitCode = code; };
        options.processAgeMs = [] { return qint64(1234); };
        // The pointer moves to the newest starter, so router() and page() look at the latest run
        // only. They need a start first, as the pointer is null until then.
        starter = new shell::AppStarter(&window, &window, std::move(options), &run);
        starter->run();
    }

    [[nodiscard]] shell::Router& router() { return starter->router(); }

    template <typename Page>
    Page* page()
    {
        // Gives null when the current page is of another type, so callers check the result before
        // using it.
        return qobject_cast<Page*>(router().currentPage());
    }

    [[nodiscard]] QWidget& window() { return *windows.back(); }

    QTemporaryDir dir;
    support::TestServices services;
    support::FakeClock& clock = services.clock;
    support::FakeConnectivityMonitor& monitor = services.monitor;
    std::vector<std::unique_ptr<client::AppServices>> laterRuns;
    // Declared after the services and the later runs, hence destroyed before them: each starter
    // goes with its window while the services it was given still exist.
    std::vector<std::unique_ptr<QWidget>> windows;
    shell::AppStarter* starter = nullptr;  // owned by the last window
    std::optional<int> exitCode;
};

TEST_F(StartFlow, AFirstRunOpensTheAgreementAfterTheSplash)
{
    support::ConsoleCapture console;
    start();
    EXPECT_EQ(router().location(), QStringLiteral("/splash"));
    // The load takes no fake time here, so the splash stays for the full 600 ms: still shown at
    // 599, gone one millisecond later.
    clock.advance(599);
    EXPECT_EQ(router().location(), QStringLiteral("/splash"));
    clock.advance(1);
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    const QString printed = console.take();
    EXPECT_EQ(printed.count(QStringLiteral("App启动耗时:1234 ms")), 1) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("native data library not found")), 1) << printed.toStdString();
    EXPECT_TRUE(window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window().size(), QSize(920, 680));
    EXPECT_EQ(window().minimumSize(), QSize(640, 320));
}

TEST_F(StartFlow, TheCloudLoginRestoreNeitherDelaysNorStopsTheStart)
{
    SlowFailingLogin login(clock);
    support::ConsoleCapture console;
    start(nullptr, &login);
    clock.advance(600);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    // The clock now stands at 30600 ms, past the end of the 30000 ms restore. The failure is
    // logged with the exception's text and the route stays as it was.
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
    // A depth of one means the splash was replaced, not left underneath as a page to go back to.
    EXPECT_EQ(router().depth(), 1);
}

TEST_F(StartFlow, OneChangedByteInThePrivacyPolicyAsksAgain)
{
    storeDigests(kTerms, kPrivacy);
    QByteArray changed = kPrivacy;
    // The second-last byte is the full stop before the final newline. The length stays the same,
    // so only a comparison of content can notice the change.
    changed[changed.size() - 2] = '!';
    writeAsset("pp.md", changed);
    start();
    clock.advance(600);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
}

TEST_F(StartFlow, TheLoadedConfigurationReplacesTheInitialOne)
{
    // Two connections are reported at once; the configuration is expected to hold ethernet, not
    // vpn.
    monitor.current = {app::NetConnect::ethernet, app::NetConnect::vpn};
    {
        client::PreferenceStore prefs(prefsPath());
        ASSERT_TRUE(prefs.setString(QStringLiteral("app-config"), QStringLiteral(R"({"languageIndex":3})")));
    }
    start();
    // Checked before the clock moves: the loaded configuration is in force while the splash is
    // still up, not only after it.
    EXPECT_EQ(starter->config().state().language, l10n::Language::ru_RU);
    EXPECT_EQ(starter->config().state().netConnect, app::NetConnect::ethernet);
    clock.advance(600);
}

TEST_F(StartFlow, AFailedLoadGoesToTheStartErrorWithItsText)
{
    FailingRepo repo;
    start(&repo);
    // The clock is not advanced, so the error page must come without waiting for the splash's
    // minimum time.
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/start_error"));
    auto* error = page<shell::AppStartErrorPage>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorText(), QStringLiteral("the configuration cannot be read"));
    EXPECT_EQ(starter->config().state(), app::AppConfig::initial());
}

class Agreement : public StartFlow {
protected:
    // Leads a run to the agreement page, so no matching digests may be stored beforehand. It
    // returns a value, which rules out ASSERT macros here; callers therefore check for null
    // themselves. A text that failed to load also counts as no longer loading.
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

struct AssetBytes {
    const char* name;
    QByteArray terms;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const AssetBytes& row, std::ostream* os) { *os << row.name; }

class AgreedTexts : public Agreement, public testing::WithParamInterface<AssetBytes> {};

// The digests are the files' own: a byte-order mark or line ends stay in what is
// hashed, so the next start compares the same value and skips the page.
TEST_P(AgreedTexts, StoreTheDigestsOfTheFilesAndTheNextStartSkipsThePage)
{
    writeAsset("tos.md", GetParam().terms);
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    ASSERT_TRUE(agreement->agreeButton()->isEnabled());
    QTest::mouseClick(agreement->agreeButton(), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
    {
        // A store opened anew on the same path shows that the digests reached the file, not just
        // the running services' memory.
        client::PreferenceStore prefs(prefsPath());
        EXPECT_EQ(prefs.getString(QStringLiteral("tos")), digestOfBytes(GetParam().terms));
        EXPECT_EQ(prefs.getString(QStringLiteral("pp")), digestOfBytes(kPrivacy));
    }
    EXPECT_FALSE(exitCode.has_value());

    // No digest is stored by hand here; the second run relies on what the click wrote.
    startAgain();
    clock.advance(600);
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
    EXPECT_EQ(router().depth(), 1);
}

// Each row would expose a different loss before hashing. The plain text has 22 bytes; the
// byte-order mark makes it 25, and so do three carriage returns, so dropping either would change
// the digest.
INSTANTIATE_TEST_SUITE_P(Files, AgreedTexts,
                         testing::Values(AssetBytes{"plain", kTerms},
                                         AssetBytes{"byte_order_mark", QByteArray("\xEF\xBB\xBF") + kTerms},
                                         AssetBytes{"crlf", QByteArray("# Terms\r\n\r\nUse it well.\r\n")},
                                         AssetBytes{"non_latin", QByteArray("# Условия\n\n条款 ✓\n")}));

class InvalidText : public StartFlow, public testing::WithParamInterface<AssetBytes> {};

// Text that is not valid UTF-8 cannot be shown as it is, so it counts as not loaded:
// the start-up compares the failure messages and the page refuses consent.
TEST_P(InvalidText, CountsAsFailedToLoad)
{
    // The stored digests match the bytes on disk. Comparing raw bytes alone would therefore skip
    // the page, so landing on the agreement shows that the invalid text was rejected first.
    storeDigests(GetParam().terms, kPrivacy);
    writeAsset("tos.md", GetParam().terms);
    support::ConsoleCapture console;
    start();
    clock.advance(600);
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    auto* agreement = page<shell::AgreementPage>();
    ASSERT_NE(agreement, nullptr);
    EXPECT_FALSE(agreement->agreeButton()->isEnabled());
    EXPECT_TRUE(console.take().contains(QStringLiteral("Failed to load agreement content: ")));
}

// Four ways to break UTF-8: a byte that never occurs in it, a three-byte sequence cut after two,
// an overlong form and an encoded surrogate.
INSTANTIATE_TEST_SUITE_P(Bytes, InvalidText,
                         testing::Values(AssetBytes{"stray_ff", QByteArray("# Terms\xFF\n")},
                                         AssetBytes{"cut_sequence", QByteArray("# Terms \xE6\x9D")},
                                         AssetBytes{"overlong_slash", QByteArray("# Terms \xC0\xAF\n")},
                                         AssetBytes{"encoded_surrogate", QByteArray("# Terms \xED\xA0\x80\n")}));

struct AgreementLanguage {
    const char* name;
    int languageIndex;
    const char* title;
    const char* agree;
};

void PrintTo(const AgreementLanguage& row, std::ostream* os) { *os << row.name; }

class AgreementInLanguage : public Agreement, public testing::WithParamInterface<AgreementLanguage> {};

// The page's title, tabs and buttons speak the chosen language, over texts that are
// the same file in every language.
TEST_P(AgreementInLanguage, SpeaksTheChosenLanguage)
{
    const support::ScopedLanguage englishAfterwards(l10n::Language::en_US);
    {
        client::PreferenceStore prefs(prefsPath());
        // The index is filled into the JSON, so the Russian row stores {"languageIndex":3}. It
        // must be there before open() starts the run.
        ASSERT_TRUE(prefs.setString(QStringLiteral("app-config"),
                                    QStringLiteral(R"({"languageIndex":%1})").arg(GetParam().languageIndex)));
    }
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    auto* title = agreement->findChild<shell::TitleBar*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->title(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(agreement->agreeButton()->text(), QString::fromUtf8(GetParam().agree));
    // The shared table has to follow the choice too, not only the widgets of this page.
    EXPECT_EQ(l10n::AppL10n::of().userAgreement(), QString::fromUtf8(GetParam().title)) << "the active table";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AgreementInLanguage,
    testing::Values(AgreementLanguage{"english", 2, "User Agreement", "Agree and Continue"},
                    AgreementLanguage{"russian", 3, "Пользовательское соглашение", "Согласен, продолжить"},
                    AgreementLanguage{"simplified", 0, "用户协议", "同意并继续"}));

TEST_F(Agreement, DisagreeingExitsWithZeroAndStoresNothing)
{
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    QTest::mouseClick(agreement->disagreeButton(), Qt::LeftButton);
    // Comparing with an engaged optional tells an exit with code 0 from no exit at all.
    EXPECT_EQ(exitCode, std::optional<int>(0));
    client::PreferenceStore prefs(prefsPath());
    EXPECT_FALSE(prefs.contains(QStringLiteral("tos")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("pp")));
}

TEST_F(Agreement, TextsThatFailedToLoadCannotBeAgreedTo)
{
    // The fixture's constructor has already written this file, so it is removed before the start
    // reads it.
    QFile::remove(dir.filePath(QStringLiteral("assets/pp.md")));
    support::ConsoleCapture console;
    auto* agreement = open();
    ASSERT_NE(agreement, nullptr);
    EXPECT_TRUE(console.take().contains(QStringLiteral("Failed to load agreement content: ")));
    EXPECT_FALSE(agreement->agreeButton()->isEnabled());
    // Qt gives a disabled button no click, so the route must stay and nothing may be stored.
    QTest::mouseClick(agreement->agreeButton(), Qt::LeftButton);
    EXPECT_EQ(router().location(), QStringLiteral("/user_agreement"));
    EXPECT_FALSE(client::PreferenceStore(prefsPath()).contains(QStringLiteral("tos")));
}

}  // namespace
