/*
 * Drives NativeBridge from both ends with a fake in place of the native library. A test makes a
 * bridge and starts it, which leaves the post function and port in the shared record; commands
 * sent through the bridge then turn up in that record. In the other direction, scripted posts
 * enter from a second thread and come out as packs on the streams of nativeSignals, or as lines in
 * errors. Delivery happens in later turns of the test thread, so checks follow waitUntil or
 * processEvents. The last test goes through initializeNative instead, with no library to load.
 */
#include "fake_entry_points.h"
#include "wire_examples.h"

#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/native_bridge.h"
#include "support/await.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace bindings;

const std::string kExportEntry = "bridge_send_signal_export_command";
const std::string kSyncEntry = "bridge_send_signal_sync_command";

// A bridge over the fake, with nativeSignals and an error sink of the test's own.
struct BridgeFixture : testing::Test {
    // The error sink captures the fixture, so the bridge must be destroyed first; the tests keep
    // it in a local, which goes at the end of the test body.
    std::unique_ptr<NativeBridge> makeBridge(std::set<std::string> entries = {kExportEntry, kSyncEntry})
    {
        NativeSignalTable table = nativeSignals.table();
        // Replaces the entry the table already has for this signal, so the library's output goes
        // to the console, where a ConsoleCapture can read it.
        table[kNativeOutSignal] = printNativeOut;
        return std::make_unique<NativeBridge>(std::make_unique<fake::FakeEntryPoints>(record, std::move(entries)),
                                              std::move(table),
                                              [this](const QString& error) { errors << error; });
    }

    // Returns void because ASSERT_NE needs that; a failed assertion leaves only this helper, not
    // the test. The posting thread has ended on return, but its posts may still be queued.
    void post(std::vector<fake::Post> posts)
    {
        ASSERT_NE(record->post, nullptr) << "the bridge was not started";
        fake::postFromThread(record->post, record->port, std::move(posts));
    }

    // Shared with the fake, so the calls, the post function and the port can still be read once
    // the bridge has destroyed its fake.
    std::shared_ptr<fake::Record> record = std::make_shared<fake::Record>();
    NativeSignals nativeSignals;
    QStringList errors;
};

using NativeBridgeTest = BridgeFixture;

// Packs made here differ only in state and done, so done serves as a serial number when order and
// loss are checked.
fake::Post exportProgress(ExportState state, std::int64_t done)
{
    return {"ExportProgress", compactSerialize(ExportProgress{state, 100, done, std::nullopt}), std::nullopt};
}

std::vector<std::int64_t> doneCounts(const std::vector<NativeSignalPack<ExportProgress>>& packs)
{
    std::vector<std::int64_t> counts;
    for (const auto& pack : packs)
        counts.push_back(pack.message.done);
    return counts;
}

TEST_F(NativeBridgeTest, StartHandsTheSetupAndWhereToPostBeforeItStarts)
{
    auto bridge = makeBridge();
    bridge->start({.roots = {"/app/databases", "/docs/Quorvane"}, .syncTimeoutMs = 15000});
    // The whole list is compared, so order counts: roots, timeout and the post target must be in
    // place before startLogic, since the library may post from then on.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"roots /app/databases /docs/Quorvane", "timeout 15000",
                                                       "prepare", "start"}));
    EXPECT_NE(record->post, nullptr);
    EXPECT_NE(record->port, 0);
    bridge->setSyncTimeout(400);
    EXPECT_EQ(record->calls.back(), "timeout 400");
}

TEST_F(NativeBridgeTest, ASendHandsTheEncodedCommandAndLooksEachEntryPointUpOnce)
{
    auto bridge = makeBridge();
    bridge->start();
    const auto& syncStart = wire::byteExample("sync_start");
    // A stop command has no fields, so its message is just the variant index 1 in four
    // little-endian bytes.
    bridge->send(ExportCommand(ExportCommandStop{}));
    bridge->send(std::get<SyncCommand>(syncStart.value));
    bridge->send(ExportCommand(ExportCommandStop{}));

    ASSERT_EQ(record->sent.size(), 3u);
    EXPECT_EQ(record->sent[0].entryPoint, kExportEntry);
    EXPECT_EQ(record->sent[0].message, wire::hex("01 00 00 00"));
    EXPECT_EQ(record->sent[1].entryPoint, kSyncEntry);
    EXPECT_EQ(record->sent[1].message, syncStart.bytes);
    EXPECT_EQ(record->sent[2].message, wire::hex("01 00 00 00"));
    for (const auto& sent : record->sent)
        EXPECT_TRUE(sent.binaryAbsent);
    // Three sends leave two lookups, as the second ExportCommand reuses the function found for the
    // first. A start without options gives empty roots, which the fake records as "roots "
    // followed by nothing, a space and nothing.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"roots  ", "timeout 0", "prepare", "start",
                                                       "lookup " + kExportEntry, "lookup " + kSyncEntry}));
}

TEST_F(NativeBridgeTest, ASendToAMissingEntryPointFailsWithTheLoadingError)
{
    auto bridge = makeBridge({kExportEntry});
    bridge->start();
    // The fake throws from its lookup and the bridge lets that through to the sender; the entry
    // point that does exist stays usable.
    EXPECT_THROW(bridge->send(SyncCommand(SyncCommandStop{})), NativeLibraryError);
    EXPECT_NO_THROW(bridge->send(ExportCommand(ExportCommandStop{})));
}

TEST_F(NativeBridgeTest, PostsArriveInOrderAndAFailedOneNeitherDeliversNorStopsTheNext)
{
    auto bridge = makeBridge();
    bridge->start();
    std::vector<NativeSignalPack<ExportProgress>> exported;
    std::vector<NativeSignalPack<SyncProgress>> synced;
    auto exportListener = nativeSignals.exportProgress().listen([&](const auto& pack) { exported.push_back(pack); });
    auto syncListener = nativeSignals.syncProgress().listen([&](const auto& pack) { synced.push_back(pack); });
    const auto& syncRunning = wire::byteExample("sync_progress_running");
    support::ConsoleCapture console;

    // Four of these ten posts fail: the name without a handler, the absent message, which decodes
    // as empty input, the state index 4, and the row count of 1 with no row behind it. The other
    // six are three export packs, one sync pack, a record without a listener and a line of output.
    post({exportProgress(ExportState::running, 1),
          {"Unknown", compactSerialize(ExportProgress{}), std::nullopt},
          exportProgress(ExportState::running, 2),
          {"ExportProgress", std::nullopt, std::string("ignored")},
          {"SyncProgress", syncRunning.bytes, std::nullopt},
          {"ExportProgress", wire::hex("04 00 00 00 | C8 00 00 00 00 00 00 00 | 32 00 00 00 00 00 00 00 | 00"),
           std::nullopt},
          {"DisplacementRecord", wire::byteExample("displacement_record_two_rows").bytes, std::nullopt},
          {"DisplacementRecord", wire::hex("01 00 00 00 00 00 00 00"), std::nullopt},
          {"NativeOut", std::nullopt, std::string("wydata: h\xC3\xA9llo")},
          exportProgress(ExportState::finished, 3)});

    // The finished pack is posted last, so with posts handled in order its arrival means the nine
    // before it have been dealt with.
    ASSERT_TRUE(support::waitUntil([&] { return exported.size() == 3; }));
    EXPECT_EQ(doneCounts(exported), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(exported.back().message.state, ExportState::finished);
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].message, std::get<SyncProgress>(syncRunning.value));
    // Listed in posting order. In the last text, 58 is the least a row can take: 8 for the text
    // length, 8 for ts, 40 for five doubles and 2 for the bools.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("no handler for the native signal \"Unknown\""),
                                   QStringLiteral("RangeError: 4 bytes wanted at offset 0 of an input of 0 bytes"),
                                   QStringLiteral("Unknown variant index for ExportState: 4"),
                                   QStringLiteral("RangeError: 58 bytes wanted at offset 8 of an input of 8 bytes")}));
    EXPECT_EQ(console.take(), QStringLiteral("wydata: h\u00E9llo\n"));
}

TEST_F(NativeBridgeTest, PacksWaitForTheFirstListenerAndALateListenerGetsOnlyNewOnes)
{
    auto bridge = makeBridge();
    bridge->start();
    post({exportProgress(ExportState::running, 1), exportProgress(ExportState::running, 2)});
    // Lets the bridge handle both posts while the stream has no listener, so the stream itself has
    // to hold the packs.
    support::processEvents();

    std::vector<NativeSignalPack<ExportProgress>> first;
    auto firstListener = nativeSignals.exportProgress().listen([&](const auto& pack) { first.push_back(pack); });
    EXPECT_TRUE(first.empty()) << "held packs come in a later turn, not inside listen";
    ASSERT_TRUE(support::waitUntil([&] { return first.size() == 2; }));

    std::vector<NativeSignalPack<ExportProgress>> late;
    auto lateListener = nativeSignals.exportProgress().listen([&](const auto& pack) { late.push_back(pack); });
    post({exportProgress(ExportState::running, 3)});
    ASSERT_TRUE(support::waitUntil([&] { return first.size() == 3 && late.size() == 1; }));
    // A surplus delivery would come in this turn; without it the exact lists below could be
    // checked too early to notice one.
    support::processEvents();
    EXPECT_EQ(doneCounts(first), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(doneCounts(late), (std::vector<std::int64_t>{3}));

    // Once listened to, a pack that meets no listener is lost.
    firstListener.cancel();
    lateListener.cancel();
    post({exportProgress(ExportState::running, 4)});
    support::processEvents();
    // This listener appends to first as well, so 1, 2, 3 and 5 make the four entries awaited
    // below. Had pack 4 been held, it would have come fourth.
    auto again = nativeSignals.exportProgress().listen([&](const auto& pack) { first.push_back(pack); });
    post({exportProgress(ExportState::running, 5)});
    ASSERT_TRUE(support::waitUntil([&] { return first.size() == 4; }));
    EXPECT_EQ(first.back().message.done, 5);
}

TEST_F(NativeBridgeTest, PostsAfterTheBridgeIsGoneAreDropped)
{
    auto bridge = makeBridge();
    bridge->start();
    std::vector<NativeSignalPack<ExportProgress>> exported;
    auto listener = nativeSignals.exportProgress().listen([&](const auto& pack) { exported.push_back(pack); });
    post({exportProgress(ExportState::running, 1)});
    bridge.reset();  // with the post still queued
    // The record still has the old post function and port, as the library's threads would. Neither
    // the valid post nor the one without a handler may reach the streams or the error sink.
    post({exportProgress(ExportState::running, 2), {"Unknown", std::nullopt, std::nullopt}});
    support::processEvents();
    EXPECT_TRUE(exported.empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NativeBridgeTest, TheLibraryMayGoOnPostingWhileTheBridgeCloses)
{
    auto bridge = makeBridge();
    bridge->start();
    std::atomic<bool> stop = false;
    std::atomic<int> posted = 0;
    const auto message = compactSerialize(ExportProgress{});
    // The post function and port are copied, while the message and counters are borrowed, which
    // works because the thread is joined before they go out of scope.
    std::thread worker([&, postTo = record->post, port = record->port] {
        while (!stop) {
            postTo(port, "ExportProgress", message.data(), message.size(), nullptr, 0);
            ++posted;
        }
    });
    ASSERT_TRUE(support::waitUntil([&] { return posted > 100; }));
    support::processEvents();
    bridge.reset();
    // Read after the reset. One post may have been under way then, so more than 100 further ones
    // show that calls made after the close still return.
    const int atClose = posted;
    ASSERT_TRUE(support::waitUntil([&] { return posted > atClose + 100; }));
    stop = true;
    worker.join();
    support::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

TEST(NativeBridgeStart, AMissingLibraryIsOneLineAndSendsFailUntilOneIsLoaded)
{
    QTemporaryDir dir;
    NativeSignals nativeSignals;
    support::ConsoleCapture console;
    const QString path = dir.filePath(QStringLiteral("libwydata.so"));
    // A missing file is reported on the console and not thrown, so an application can go on
    // starting without the library.
    EXPECT_NO_THROW(support::await(initializeNative(nativeSignals.table(), path, nullptr, {})));
    EXPECT_EQ(console.take(), QStringLiteral("native data library not found: %1\n").arg(path));
    EXPECT_TRUE(nativeSignals.table().contains(kNativeOutSignal));
    try {
        // No bridge is passed in, so the outcome depends on process-wide state: the expected error
        // needs a process in which no library has been loaded before.
        sendSignalToNative(SyncCommand(SyncCommandStop{}));
        ADD_FAILURE() << "sent";
    } catch (const NativeLibraryError& e) {
        EXPECT_STREQ(e.what(), "the native data library is not loaded");
    }
}

}  // namespace
