/*
 * Starts the native library through the start-up's own function and checks both outcomes. A good
 * path must lead to answers on the signal streams; a bad one must end as one printed line, not as
 * an exception at the caller. Commands go out with sendSignalToNative and the answers are
 * collected by listeners while the event loop runs.
 */
#include "native_bridge/native_bridge.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/test_services.h"
#include "ui/starter/native_bridge_start.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace bindings;

// The start-up's own start, with the library built beside the program: its answers
// reach the run's streams.
TEST(NativeBridge, TheStartedLibraryAnswersOnTheRunsStreams)
{
    const QString path = shell::defaultNativeLibraryPath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    support::TestServices services;
    support::ConsoleCapture console;
    shell::startNativeBridge(path, *services);
    EXPECT_FALSE(console.take().contains(QStringLiteral("native data library"))) << "started without a failure";

    // The listeners hold these by reference, so they are declared first and are destroyed last.
    std::vector<ExportProgress> exported;
    std::vector<SyncProgress> synced;
    auto exportListener =
        nativeSignalStream<ExportProgress>().listen([&](const auto& pack) { exported.push_back(pack.message); });
    auto syncListener =
        nativeSignalStream<SyncProgress>().listen([&](const auto& pack) { synced.push_back(pack.message); });
    // Stops while nothing runs post nothing; the start after them is the first answer.
    sendSignalToNative(ExportCommand(ExportCommandStop{}));
    sendSignalToNative(SyncCommand(SyncCommandStop{}));
    bindings::ExportRequest request;
    // A relative path is refused, which gives one definite answer, state failed, without a
    // database.
    request.dbPath = "relative";
    sendSignalToNative(ExportCommand(ExportCommandStart{request}));
    ASSERT_TRUE(support::waitUntil([&] { return exported.size() == 1; }));
    // One more pass lets a surplus answer arrive before synced is checked for being empty.
    support::processEvents();
    EXPECT_EQ(exported[0], (ExportProgress{.state = ExportState::failed, .error = "relative is not an absolute path"}));
    EXPECT_TRUE(synced.empty());
}

TEST(NativeBridge, AStartThatFailsIsPrintedByTheHandlerOfUncaughtErrors)
{
    support::TestServices services;
    support::ConsoleCapture console;
    EXPECT_NO_THROW(shell::startNativeBridge(QStringLiteral("libwydata.so"), *services));
    EXPECT_EQ(console.take(), QStringLiteral("native data library path is not absolute: libwydata.so\n"));
}

}  // namespace
