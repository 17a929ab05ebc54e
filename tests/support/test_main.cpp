// The main of every test program: an offscreen Qt application, English texts, the
// loopback guard turned into test failures, and GoogleTest.

#include "support/english_texts.h"
#include "support/loopback_guard.h"

#include <QApplication>
#include <QTemporaryDir>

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
    // Failure texts and labels read the active string table: English, as a fresh run
    // has once the root view activated it.
    testing::AddGlobalTestEnvironment(new support::EnglishTexts);
    const int result = RUN_ALL_TESTS();
    return gReachedOutside ? 1 : result;
}
