#pragma once

// The built native library driven through the App's bridge: temporary roots handed
// over, a generated telemetry database, and every ExportProgress / SyncProgress the
// library posts collected in order. Times are shown in a pinned zone with summer
// time (Central European), so local-time columns are the same on every machine.

#include "support/temp_roots.h"

#include "base/app_paths.h"
#include "native_bridge/native_bridge.h"
#include "native_bridge/native_signals.h"
#include "native_bridge/signals/export_command.h"
#include "native_bridge/signals/sync_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace native_test {

struct Row {
    std::string targetId;
    std::int64_t ts = 0;
    double sigmaX = 0, sigmaY = 0, x = 0, y = 0, r = 0;
};

inline constexpr const char* kPinnedZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class NativeLibraryTest : public testing::Test {
protected:
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // The library at work with these roots (the temporary ones by default).
    void startBridge(const bindings::NativeRoots& roots);
    [[nodiscard]] bindings::NativeRoots roots() const;

    // <databases>/<device>/telemetry.db with the App's tables, holding `rows`.
    QString makeDatabase(const QString& deviceId, const std::vector<Row>& rows);
    // `count` rows of `targets` targets one second apart, for jobs that take a while.
    QString makeBigDatabase(const QString& deviceId, int targets, int count);
    [[nodiscard]] QString documentsFile(const QString& name) const;

    [[nodiscard]] bindings::ExportRequest request(const QString& dbPath, const QString& outputPath,
                                                  std::vector<std::string> targets) const;
    void send(const bindings::ExportCommand& command);
    void send(const bindings::SyncCommand& command);

    // Waits until `count` messages in a final state (anything but running) came.
    bool waitForEnds(int count = 1, int timeoutMs = 60000);
    [[nodiscard]] int ends() const;

    support::TempRoots temp;
    client::AppPaths paths{temp.roots};
    std::unique_ptr<bindings::NativeSignals> nativeSignals;
    std::unique_ptr<bindings::NativeBridge> bridge;
    std::vector<bindings::ExportProgress> exportPosts;
    std::vector<bindings::SyncProgress> syncPosts;
    QStringList uncaught;

private:
    bindings::NativeSignalSubscription _exports;
    bindings::NativeSignalSubscription _syncs;
};

// Each ExportProgress as "state total done [error]", for whole-sequence checks.
[[nodiscard]] std::vector<std::string> describe(const std::vector<bindings::ExportProgress>& posts);

// An export's posts: running ones, once the rows are counted, of that total and with
// `done` growing up to it, then `last` ("state total done [error]").
void expectExportEnd(const std::vector<bindings::ExportProgress>& posts, const std::string& last);

}  // namespace native_test
