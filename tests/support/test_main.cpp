// The main of every test program: an offscreen Qt application, English texts, the
// loopback guard turned into test failures, and GoogleTest.

#include "support/english_texts.h"
#include "support/loopback_guard.h"

#include "base/sqlite_database.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool gReachedOutside = false;

class LoopbackListener final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override
    {
        for (const auto& destination : support::takeLoopbackViolations()) {
            std::fprintf(stderr, "FAILED: %s.%s tried to reach %s outside loopback\n", info.test_suite_name(),
                         info.name(), destination.c_str());
            gReachedOutside = true;
        }
    }
};

// A test may end while store reads it started are still on their way back; the app's
// loop would deliver them, so this one does too before the next test, rather than
// leave their coroutines suspended (and their frames leaked) when the program ends.
class StoreResultsListener final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override
    {
        const QDeadlineTimer limit(10000);
        while (client::SqliteDatabase::waitingCount() > 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (const int left = client::SqliteDatabase::waitingCount(); left > 0)
            std::fprintf(stderr, "%s.%s left %d store reads undelivered\n", info.test_suite_name(), info.name(),
                         left);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep tests away from the user's real settings and folders.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneTests"));
    testing::UnitTest::GetInstance()->listeners().Append(new LoopbackListener);
    // Appended last so it runs first at a test's end, before the loopback check.
    testing::UnitTest::GetInstance()->listeners().Append(new StoreResultsListener);
    // Failure texts and labels read the active string table: English, as a fresh run
    // has once the root view activated it.
    testing::AddGlobalTestEnvironment(new support::EnglishTexts);
    const int result = RUN_ALL_TESTS();
    // The leak check at exit stops every thread to read its stack; pool threads still
    // winding down then can crash its tracer, so they end here first.
    QThreadPool::globalInstance()->waitForDone();
    return gReachedOutside ? 1 : result;
}
