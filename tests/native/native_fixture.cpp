/*
 * Runs the built native library behind a bridge for each test and collects what it posts. SetUp
 * makes the documents folder and starts the bridge; from then on two subscriptions append each
 * message to exportPosts and syncPosts, which the waiting and checking functions read. Test
 * databases are created by the App's own repository and then filled by direct SQL. A test makes
 * its data, sends a command, waits for final states and then looks at the collected posts.
 */
#include "native_fixture.h"

#include "support/await.h"

#include "native_bridge/native_library.h"
#include "store/telemetry_repository.h"

#include <QCoreApplication>
#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstdlib>
#include <ctime>

namespace native_test {

using bindings::ExportProgress;
using bindings::ExportState;

// The zone holds for the whole process; tzset makes the C library take up the changed variable.
void NativeLibraryTest::SetUpTestSuite()
{
    ::setenv("TZ", kPinnedZone, 1);
    ::tzset();
}

void NativeLibraryTest::SetUp()
{
    QDir().mkpath(temp.roots.documents);
    startBridge(roots());
}

void NativeLibraryTest::TearDown()
{
    // No job may reach the next test's port.
    send(bindings::ExportCommand(bindings::ExportCommandStop{}));
    send(bindings::SyncCommand(bindings::SyncCommandStop{}));
    support::processEvents();
    // The subscriptions end before the bridge goes, so a message posted during its shutdown no
    // longer reaches the vectors.
    _exports.cancel();
    _syncs.cancel();
    bridge.reset();
}

bindings::NativeRoots NativeLibraryTest::roots() const
{
    return {paths.getGlobalDatabasesPath().toStdString(), temp.roots.documents.toStdString()};
}

// Also called by tests for a second start. The collected posts are not cleared, so ends() goes on
// counting those of the earlier bridge.
void NativeLibraryTest::startBridge(const bindings::NativeRoots& libraryRoots)
{
    _exports.cancel();
    _syncs.cancel();
    // The old bridge was built on the table of the old signals object, so it goes before that
    // object is replaced.
    bridge.reset();
    nativeSignals = std::make_unique<bindings::NativeSignals>();
    // Listening begins before the bridge starts, so no early post is missed.
    _exports = nativeSignals->exportProgress().listen([this](const auto& pack) { exportPosts.push_back(pack.message); });
    _syncs = nativeSignals->syncProgress().listen([this](const auto& pack) { syncPosts.push_back(pack.message); });
    auto library = bindings::NativeLibrary::open(QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so"));
    bridge = std::make_unique<bindings::NativeBridge>(std::move(library), nativeSignals->table(),
                                                      [this](const QString& error) { uncaught.append(error); });
    bridge->start({.roots = libraryRoots});
}

QString NativeLibraryTest::makeDatabase(const QString& deviceId, const std::vector<Row>& rows)
{
    // The App's repository makes the file and its tables, as in the run.
    client::TelemetryRepository repository(paths);
    (void)support::await(
        repository.queryTargetDisplacement(deviceId, 0, client::FilterMethod::none, 60000, 0, 0));
    // The query's result is thrown away, as only the file it leaves matters. The repository lets
    // go of it before the rows are written directly.
    repository.closeDeviceDatabase(deviceId);
    const QString folder = paths.getDatabasePath(deviceId);
    // Opened without the create flag: if the repository made no file, this throws instead of
    // filling an empty one.
    SQLite::Database db((folder + QStringLiteral("/telemetry.db")).toStdString(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction transaction(db);
    // Values are bound by position, so the order below must follow the table's columns; the last
    // two are set to 0.
    SQLite::Statement insert(db, "INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");
    for (const auto& row : rows) {
        insert.bind(1, row.targetId);
        insert.bind(2, row.ts);
        insert.bind(3, row.sigmaX);
        insert.bind(4, row.sigmaY);
        insert.bind(5, row.x);
        insert.bind(6, row.y);
        insert.bind(7, row.r);
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
    }
    transaction.commit();
    return folder;
}

// Targets take turns: with 3 targets, rows 0 to 3 go to t0, t1, t2, t0, so the readings of one
// target lie 3 seconds apart. `targets` must not be 0, as it divides the row number.
QString NativeLibraryTest::makeBigDatabase(const QString& deviceId, int targets, int count)
{
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({"t" + std::to_string(i % targets), 1700000000000LL + 1000LL * i, i * 0.5, -i * 0.25, 1.0, 2.0,
                        3.0});
    return makeDatabase(deviceId, rows);
}

QString NativeLibraryTest::documentsFile(const QString& name) const
{
    return temp.roots.documents + QLatin1Char('/') + name;
}

bindings::ExportRequest NativeLibraryTest::request(const QString& dbPath, const QString& outputPath,
                                                   std::vector<std::string> targets) const
{
    bindings::ExportRequest r;
    r.format = bindings::ExportFormat::csv;
    r.fields = {.deltaX = true, .deltaY = true, .x = true, .y = true, .r = true};
    r.dbPath = dbPath.toStdString();
    r.outputPath = outputPath.toStdString();
    r.targetIds = std::move(targets);
    return r;
}

void NativeLibraryTest::send(const bindings::ExportCommand& command)
{
    bridge->send(command);
}

void NativeLibraryTest::send(const bindings::SyncCommand& command)
{
    bridge->send(command);
}

// Counts exports and syncs together, since the test began.
int NativeLibraryTest::ends() const
{
    int n = 0;
    for (const auto& post : exportPosts)
        n += post.state != ExportState::running;
    for (const auto& post : syncPosts)
        n += post.state != bindings::SyncState::running;
    return n;
}

// `count` is a total, not the number still to come: after one finished job, waiting for the next
// takes ends() + 1.
bool NativeLibraryTest::waitForEnds(int count, int timeoutMs)
{
    return support::waitUntil([&] { return ends() >= count; }, timeoutMs);
}

std::vector<std::string> describe(const std::vector<ExportProgress>& posts)
{
    std::vector<std::string> lines;
    for (const auto& post : posts) {
        std::string state;
        switch (post.state) {
        case ExportState::running: state = "running"; break;
        case ExportState::stopped: state = "stopped"; break;
        case ExportState::failed: state = "failed"; break;
        case ExportState::finished: state = "finished"; break;
        }
        std::string line = state + " " + std::to_string(post.total) + " " + std::to_string(post.done);
        if (post.error)
            line += " " + *post.error;
        lines.push_back(line);
    }
    return lines;
}

void expectExportEnd(const std::vector<ExportProgress>& posts, const std::string& last)
{
    // back() needs a post. The assertion leaves only this function; the calling test runs on.
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(describe(posts).back(), last);
    std::int64_t done = 0;
    for (std::size_t i = 0; i + 1 < posts.size(); ++i) {
        EXPECT_EQ(posts[i].state, ExportState::running) << describe(posts)[i];
        EXPECT_EQ(posts[i].total, posts.back().total) << describe(posts)[i];
        // Equal values pass, so 0, 3, 3 is accepted and 3, 2 is not.
        EXPECT_GE(posts[i].done, done) << describe(posts)[i];
        EXPECT_FALSE(posts[i].error);
        done = posts[i].done;
    }
    EXPECT_LE(done, posts.back().done);
}

}  // namespace native_test
