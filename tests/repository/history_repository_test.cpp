/*
 * Runs the displacement and environment repositories on real SQLite files: time windows, reduction
 * per bucket, sharing of open files, index building beside the reads, and what happens on failure.
 * Rows go in through the repository's own connection or through a separate SQLite connection that
 * plays the native library. Queries return futures, which await turns into results to compare with
 * tables worked out by hand. Open files are shared between repository objects, so tests close them
 * by instrument id before the temporary folder goes away.
 */
#include "store/envstatus_repository.h"
#include "store/telemetry_repository.h"

#include "support/await.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

namespace {

using client::DisplacementRow;
using client::EnvstatusRow;
using client::FilterMethod;
using client::Json;
using support::await;

// 2024-01-01 10:00:00 UTC.
constexpr qint64 kBase = 1'704'103'200'000;
constexpr qint64 kMinute = 60'000;
constexpr qint64 kDay = 86'400'000;
const QString kId = QStringLiteral("WY01");
const QString kInsertDisplacement = QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");

// Only sigma_x differs from reading to reading; the fixture derives sigma_y from it and keeps the
// other values constant.
struct Point {
    const char* target;
    qint64 offset;  // from kBase
    double sigmaX;
};

// One query and the rows it must give, newest first. An unset target asks for all targets.
struct DisplacementCase {
    const char* name;
    FilterMethod method;
    qint64 bucket;
    qint64 limit;
    qint64 start;  // offsets from kBase
    qint64 end;
    std::optional<QString> target;
    std::vector<Point> expected;
};

// Each case builds a fresh temporary root and a file with the same four readings, so no case sees
// another's data.
class Displacement : public testing::TestWithParam<DisplacementCase> {
protected:
    Displacement()
    {
        // T1 at 10:00:05, 10:00:55 and 10:01:30; T2 at 10:00:10.
        const std::vector<Point> points{{"T1", 5000, 1.0}, {"T1", 55000, 3.0}, {"T1", 90000, 10.0}, {"T2", 10000, 100.0}};
        QList<QVariantList> rows;
        // sigma_y is twice sigma_x and x, y and r are constant. Average, minimum and maximum keep
        // both relations, so one check fits all the methods.
        for (const Point& p : points)
            rows.append({QString::fromLatin1(p.target), kBase + p.offset, p.sigmaX, p.sigmaX * 2, 1.5, 2.5, 0.5});
        await(repository.database(kId).executeBatch(kInsertDisplacement, rows));
    }
    // Closing by id is needed because the connection is shared outside this object, and it has to
    // happen while the temporary folder exists.
    ~Displacement() override { repository.closeDeviceDatabase(kId); }

    support::TempRoots temp;
    client::TelemetryRepository repository{client::AppPaths(temp.roots)};
};

TEST_P(Displacement, ReducesEachBucket)
{
    const DisplacementCase& c = GetParam();
    // The window's end is passed before the method and its start after the limit, unlike the order
    // of the fields in the case.
    const auto history = await(
        repository.queryTargetDisplacement(kId, kBase + c.end, c.method, c.bucket, c.limit, kBase + c.start, c.target));
    const auto& rows = history.rows;
    // Rows refer to targets through this list, so a repeated name would show up as a set smaller
    // than the list.
    EXPECT_EQ(QSet<QString>(history.targetIds.begin(), history.targetIds.end()).size(), history.targetIds.size())
        << "each target is listed once";
    // The loop indexes the expected rows by the same counter, so a different size must end the
    // test here.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.expected.size()));
    EXPECT_TRUE(history.newestFirst) << "the order is seen where the rows are read";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Point& want = c.expected[static_cast<std::size_t>(i)];
        const DisplacementRow& got = rows[i];
        // A row does not carry its target's name; the history looks it up.
        EXPECT_EQ(history.targetId(got), QString::fromLatin1(want.target)) << "row " << i;
        EXPECT_EQ(got.ts - kBase, want.offset) << "row " << i;
        EXPECT_DOUBLE_EQ(got.sigmaX, want.sigmaX) << "row " << i;
        EXPECT_DOUBLE_EQ(got.sigmaY, want.sigmaX * 2) << "row " << i;
        EXPECT_DOUBLE_EQ(got.x, 1.5) << "row " << i;
        EXPECT_DOUBLE_EQ(got.y, 2.5) << "row " << i;
        EXPECT_DOUBLE_EQ(got.r, 0.5) << "row " << i;
    }
}

const QString kT1 = QStringLiteral("T1");

// Average, max and min give the bucket's start as the time: 1 and 3 in the first minute average to
// 2 at offset 0, and 10 stands at 60'000. First and last give a real reading with its own time.
// Without a target, a bucket method falls back to plain readings. A start of 6'000 cuts off the
// reading at 5'000, which leaves an average of 3. The day bucket holds all three readings, (1 + 3
// + 10) / 3, and starts 36'000'000 ms before kBase.
INSTANTIATE_TEST_SUITE_P(
    Methods, Displacement,
    testing::Values(
        DisplacementCase{"noneAllTargets", FilterMethod::none, kMinute, 3000, 0, 120000, std::nullopt,
                         {{"T1", 90000, 10}, {"T1", 55000, 3}, {"T2", 10000, 100}, {"T1", 5000, 1}}},
        DisplacementCase{"aggregateWithoutTargetGivesReadings", FilterMethod::average, kMinute, 3000, 0, 120000,
                         std::nullopt, {{"T1", 90000, 10}, {"T1", 55000, 3}, {"T2", 10000, 100}, {"T1", 5000, 1}}},
        DisplacementCase{"noneOneTarget", FilterMethod::none, kMinute, 3000, 0, 120000, kT1,
                         {{"T1", 90000, 10}, {"T1", 55000, 3}, {"T1", 5000, 1}}},
        DisplacementCase{"windowEndsIncluded", FilterMethod::none, kMinute, 3000, 5000, 55000, kT1,
                         {{"T1", 55000, 3}, {"T1", 5000, 1}}},
        DisplacementCase{"limit", FilterMethod::none, kMinute, 1, 0, 120000, kT1, {{"T1", 90000, 10}}},
        DisplacementCase{"limitZero", FilterMethod::none, kMinute, 0, 0, 120000, std::nullopt, {}},
        DisplacementCase{"average", FilterMethod::average, kMinute, 3000, 0, 120000, kT1,
                         {{"T1", 60000, 10}, {"T1", 0, 2}}},
        DisplacementCase{"max", FilterMethod::max, kMinute, 3000, 0, 120000, kT1, {{"T1", 60000, 10}, {"T1", 0, 3}}},
        DisplacementCase{"min", FilterMethod::min, kMinute, 3000, 0, 120000, kT1, {{"T1", 60000, 10}, {"T1", 0, 1}}},
        DisplacementCase{"first", FilterMethod::first, kMinute, 3000, 0, 120000, kT1,
                         {{"T1", 90000, 10}, {"T1", 5000, 1}}},
        DisplacementCase{"last", FilterMethod::last, kMinute, 3000, 0, 120000, kT1,
                         {{"T1", 90000, 10}, {"T1", 55000, 3}}},
        DisplacementCase{"averageWindowCutsBucket", FilterMethod::average, kMinute, 3000, 6000, 120000, kT1,
                         {{"T1", 60000, 10}, {"T1", 0, 3}}},
        DisplacementCase{"aggregateLimit", FilterMethod::max, kMinute, 1, 0, 120000, kT1, {{"T1", 60000, 10}}},
        // A day bucket starts at midnight UTC (10 hours before kBase).
        DisplacementCase{"dayBucketAtUtcMidnight", FilterMethod::average, kDay, 3000, 0, 120000, kT1,
                         {{"T1", -36'000'000, 14.0 / 3}}},
        DisplacementCase{"unknownTarget", FilterMethod::last, kMinute, 3000, 0, 120000, QStringLiteral("T9"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelemetryRepository, OpensWithTablesAndClosesPerInstrument)
{
    support::TempRoots temp;
    support::LogCapture log;
    const client::AppPaths paths(temp.roots);
    client::TelemetryRepository repository(paths);
    // Closing an instrument that was not opened, or an id that names no folder, must pass quietly,
    // so callers need not check first.
    repository.closeDeviceDatabase(QStringLiteral("never-opened"));
    repository.closeDeviceDatabase(QStringLiteral(".."));

    // The query itself opens the file and makes the tables; a new instrument gives no rows rather
    // than an error.
    EXPECT_TRUE(await(repository.queryTargetDisplacement(kId, kBase, FilterMethod::none, kMinute, 10, 0)).rows.isEmpty());
    const QString file = paths.getDatabasePath(kId) + "/telemetry.db";
    EXPECT_TRUE(QFileInfo(file).isFile()) << "the first open makes the instrument's folder";
    EXPECT_TRUE(log.contains(QStringLiteral("数据库路径: ") + file));
    EXPECT_TRUE(log.contains(QStringLiteral("查询结果: 0")));
    // The indexes are made after the open and beside the reads, so the schema can only be checked
    // once this future is done.
    await(repository.indexesBuilt(kId));
    // The first name is a table and the other two are indexes; sqlite_master lists both kinds.
    const auto names = await(repository.database(kId).query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE name IN ('sync_chain', 'displacement_ts', 'displacement_target_values')")));
    EXPECT_EQ(names.size(), 3) << "the tables and the app's read indexes";

    // The counter is not tied to this repository, so the test compares with the value just before
    // closing and not with a fixed number.
    const std::size_t open = client::SqliteDatabase::openCount();
    repository.closeDeviceDatabase(kId);
    EXPECT_EQ(client::SqliteDatabase::openCount(), open - 1);
}

TEST(TelemetryRepository, EveryInstanceSharesTheOpenFiles)
{
    support::TempRoots temp;
    const client::AppPaths paths(temp.roots);
    client::TelemetryRepository chart(paths);
    client::TelemetryRepository home(paths);
    client::EnvstatusRepository envChart(paths);
    client::EnvstatusRepository envHome(paths);

    const std::size_t before = client::SqliteDatabase::openCount();
    // The addresses are compared: two repositories on the same root must get the very same object,
    // not two connections to one file.
    EXPECT_EQ(&chart.database(kId), &home.database(kId));
    EXPECT_EQ(&envChart.database(kId), &envHome.database(kId));
    EXPECT_NE(static_cast<void*>(&chart.database(kId)), static_cast<void*>(&envChart.database(kId)));
    // Four repositories on one root add two open files, one for displacement and one for the
    // environment.
    EXPECT_EQ(client::SqliteDatabase::openCount(), before + 2);

    // The home screen closes the instrument's files that the chart opened.
    home.closeDeviceDatabase(kId);
    // A close through one repository counts for the others too, which is why the count is back at
    // its start although chart and envChart closed nothing.
    envHome.closeDeviceDatabase(kId);
    EXPECT_EQ(client::SqliteDatabase::openCount(), before);

    // Another root is another set of files.
    support::TempRoots other;
    client::TelemetryRepository elsewhere{client::AppPaths(other.roots)};
    // The call on chart opens the file again after the close above, so both files need closing
    // below.
    EXPECT_NE(&elsewhere.database(kId), &chart.database(kId));
    elsewhere.closeDeviceDatabase(kId);
    chart.closeDeviceDatabase(kId);
}

TEST(TelemetryRepository, ReadsAFileTheNativeLibraryIsWriting)
{
    support::TempRoots temp;
    support::LogCapture log;
    const client::AppPaths paths(temp.roots);
    const QString file = paths.getDatabasePath(kId) + "/telemetry.db";
    // SQLite creates a missing file but not a missing folder, so the folder is made by hand here.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The native library made the file (no index of ours) and is in the middle of a sync.
    SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // In write-ahead mode a reader sees the last commit while a writer is in the middle of a
    // transaction. Without it the open transaction could block the read.
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("CREATE TABLE displacement (target_id varchar NOT NULL, ts bigint NOT NULL, sigma_x real NOT NULL,"
                " sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL, r real NOT NULL, filtered boolean NOT NULL,"
                " inserted boolean NOT NULL, CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts))");
    writer.exec("CREATE TABLE sync_chain (target_id varchar NOT NULL, start_ts bigint NOT NULL,"
                " end_ts bigint NOT NULL, PRIMARY KEY (target_id, start_ts))");
    writer.exec("PRAGMA user_version = 1");
    // This reading is 5 seconds after kBase and is committed at once, since no transaction has
    // been started yet.
    writer.exec("INSERT INTO displacement VALUES ('T1', 1704103205000, 1, 2, 3, 4, 5, 0, 0)");
    // The transaction is left open on purpose: it keeps the write lock that an index build would
    // need, and it is rolled back when it goes out of scope.
    SQLite::Transaction sync(writer);
    // This second reading stays uncommitted, so it must not appear in the result.
    writer.exec("INSERT INTO displacement VALUES ('T1', 1704103206000, 1, 2, 3, 4, 5, 0, 0)");

    client::TelemetryRepository repository(paths);
    const auto rows =
        await(repository.queryTargetDisplacement(kId, kBase + kMinute, FilterMethod::none, kMinute, 10, kBase));
    EXPECT_EQ(rows.rows.size(), 1) << "committed rows are read while the index waits for a later open";
    // The future completes even though the index could not be made; the failure shows only in the
    // log.
    await(repository.indexesBuilt(kId));
    EXPECT_TRUE(log.contains(QStringLiteral("displacement_ts index not made: ")));
    repository.closeDeviceDatabase(kId);
}

// The native library's tables and `rows` ("T<n>" targets, one reading a second from
// kBase), committed, without an index of the app's unless `indexes`. The library
// sets no version; the app's own files have one.
void writeNativeFile(const QString& file, const std::vector<std::pair<int, qint64>>& rows, bool indexes = false,
                     bool versioned = false)
{
    // The tables are created without a check for existing ones, so this works only on a file that
    // does not have them yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The mode is stored in the file, so connections opened later use it as well.
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("CREATE TABLE displacement (target_id varchar NOT NULL, ts bigint NOT NULL, sigma_x real NOT NULL,"
            " sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL, r real NOT NULL, filtered boolean NOT NULL,"
            " inserted boolean NOT NULL, CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts))");
    db.exec("CREATE TABLE sync_chain (target_id varchar NOT NULL, start_ts bigint NOT NULL,"
            " end_ts bigint NOT NULL, PRIMARY KEY (target_id, start_ts))");
    if (indexes) {
        // These are the names the tests look for after the repository's own build. A file that
        // already has both needs no build.
        db.exec("CREATE INDEX displacement_ts ON displacement (ts)");
        db.exec("CREATE INDEX displacement_target_values ON displacement (target_id, ts, sigma_x, sigma_y, x, y, r)");
    }
    if (versioned)
        db.exec("PRAGMA user_version = 1");
    // The rows go in under one transaction and would be rolled back if the function left before
    // the commit.
    SQLite::Transaction transaction(db);
    // sigma_x repeats the target's number, which lets a test check that a row's values belong to
    // its target.
    SQLite::Statement insert(db, "INSERT INTO displacement VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0)");
    for (const auto& [target, second] : rows) {
        insert.bind(1, "T" + std::to_string(target));
        insert.bind(2, static_cast<int64_t>(kBase + second * 1000));
        insert.bind(3, static_cast<double>(target));
        insert.exec();
        // A statement that has run must be reset before new values can be bound for the next row.
        insert.reset();
    }
    transaction.commit();
}

// Asks for the two read indexes only and sorts them by name, so the result can be compared as a
// list: "displacement_target_values" comes before "displacement_ts".
QStringList indexNames(client::SqliteDatabase& db)
{
    QStringList names;
    for (const QVariantMap& row : await(db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE name IN ('displacement_ts', 'displacement_target_values')"
             " ORDER BY name"))))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

TEST(TelemetryRepository, ReadsGoOnWhileAMissingIndexIsBuilt)
{
    support::TempRoots temp;
    support::LogCapture log;
    const client::AppPaths paths(temp.roots);
    const QString file = paths.getDatabasePath(kId) + "/telemetry.db";
    // The pairs are target number and second: two readings of T1 and one of T2. The version is set
    // but the indexes are missing, so opening has to start a build.
    writeNativeFile(file, {{1, 1}, {1, 2}, {2, 3}}, false, true);
    // The build's lane is held until the read is back: the read cannot wait for it.
    auto holder = client::SqliteDatabase::open(file, {});
    // The gate is opened only after the first read has come back, which makes the order certain
    // without any waiting by time.
    std::promise<void> gate;
    // Opening a file twice gives one shared connection, so this job occupies the lane the
    // repository's build will need. share() makes the captured future copyable.
    auto held = holder->runAside([opened = gate.get_future().share()](client::SqliteConnection&) { opened.wait(); });

    client::TelemetryRepository repository(paths);
    // A read that waited for the build would hang here, because the gate is still shut.
    const auto rows = await(repository.queryTargetDisplacement(kId, kBase + kMinute, FilterMethod::none, kMinute, 10,
                                                               kBase));
    EXPECT_EQ(rows.rows.size(), 3) << "read before any index was built";
    // This proves that the rows above were read without the indexes and not after a quick build.
    EXPECT_TRUE(indexNames(repository.database(kId)).isEmpty());

    // The order matters: the gate lets the held job finish, and only then can the build run and
    // its future complete.
    gate.set_value();
    await(std::move(held));
    await(repository.indexesBuilt(kId));
    EXPECT_EQ(indexNames(repository.database(kId)),
              QStringList({QStringLiteral("displacement_target_values"), QStringLiteral("displacement_ts")}));
    // The whole history is compared, targets and order included, so using the index must not
    // change the answer.
    EXPECT_EQ(await(repository.queryTargetDisplacement(kId, kBase + kMinute, FilterMethod::none, kMinute, 10, kBase)),
              rows)
        << "the same rows through the index";
    repository.closeDeviceDatabase(kId);
    // The test has its own hold on the connection, which it gives up before the temporary folder
    // is removed.
    holder.reset();
}

TEST(TelemetryRepository, AFileTheLibraryFilledGetsTheIndexesBesideTheReads)
{
    support::TempRoots temp;
    support::LogCapture log;
    const client::AppPaths paths(temp.roots);
    // This file has neither a version nor indexes, unlike the one in the test before, and it must
    // be accepted and completed all the same.
    writeNativeFile(paths.getDatabasePath(kId) + "/telemetry.db", {{1, 1}, {2, 2}});

    client::TelemetryRepository repository(paths);
    EXPECT_EQ(await(repository.queryTargetDisplacement(kId, kBase + kMinute, FilterMethod::none, kMinute, 10, kBase))
                  .rows.size(),
              2);
    await(repository.indexesBuilt(kId));
    EXPECT_EQ(indexNames(repository.database(kId)),
              QStringList({QStringLiteral("displacement_target_values"), QStringLiteral("displacement_ts")}));
    // The log is checked as well, because a failed build would not fail the awaited future.
    EXPECT_FALSE(log.contains(QStringLiteral("index not made")));
    repository.closeDeviceDatabase(kId);
}

TEST(TelemetryRepository, AFileWithTheIndexesIsOnlyLookedAt)
{
    support::TempRoots temp;
    const client::AppPaths paths(temp.roots);
    const QString file = paths.getDatabasePath(kId) + "/telemetry.db";
    // Both flags are set, so the file already has all the repository would add.
    writeNativeFile(file, {{1, 1}}, true, true);
    // The library writes on: a build would have to wait for it and be logged as not made.
    SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE);
    // The open write transaction is the probe: a build attempt would run into its lock and leave a
    // line in the log.
    SQLite::Transaction sync(writer);
    // The time is 99 seconds after kBase, beyond the window's one minute, and the row is
    // uncommitted too, so it does not count below.
    writer.exec("INSERT INTO displacement VALUES ('T1', 1704103299000, 1, 2, 3, 4, 5, 0, 0)");

    support::LogCapture log;
    client::TelemetryRepository repository(paths);
    // This must finish although the writer still holds its lock, since finding the indexes takes
    // only a read.
    await(repository.indexesBuilt(kId));
    EXPECT_FALSE(log.contains(QStringLiteral("index not made")));
    EXPECT_EQ(await(repository.queryTargetDisplacement(kId, kBase + kMinute, FilterMethod::none, kMinute, 10, kBase))
                  .rows.size(),
              1);
    repository.closeDeviceDatabase(kId);
}

// The all-targets read against the rows sorted by hand: newest first, equal times
// the later target first, cut at the limit.
struct AllTargetsCase {
    // The targets are numbered from 0 and each has the given count of readings. A negative limit
    // stands for none.
    const char* name;
    int targets;
    int seconds;  // readings of each target
    qint64 limit;
    bool ties;    // every target on the same seconds
};

class AllTargets : public testing::TestWithParam<AllTargetsCase> {};

TEST_P(AllTargets, NewestFirstAcrossTargetsUpToTheLimit)
{
    const AllTargetsCase& c = GetParam();
    support::TempRoots temp;
    const client::AppPaths paths(temp.roots);
    std::vector<std::pair<int, qint64>> rows;
    // Without ties the seconds interleave: with 8 targets, reading 2 of target 3 falls on second 2
    // * 8 + 3 = 19. With ties each target uses the seconds 0, 1, 2 and so on.
    for (int t = 0; t < c.targets; ++t)
        for (int s = 0; s < c.seconds; ++s)
            rows.emplace_back(t, c.ties ? s : s * c.targets + t);  // no ties: each target its own seconds
    // The indexes are made up front, so no build runs beside the read under test.
    writeNativeFile(paths.getDatabasePath(kId) + "/telemetry.db", rows, true);
    auto expected = rows;
    // Names are compared as texts, as the database orders them, so at equal times "T9" would come
    // before "T10".
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second
                                    : QStringLiteral("T%1").arg(a.first) > QStringLiteral("T%1").arg(b.first);
    });
    // The window leaves out the first second.
    std::erase_if(expected, [](const auto& row) { return row.second < 1; });
    // The cut comes after the first second is taken out, as a query applies its limit to the rows
    // inside the window. For 8 targets with 30 readings, 239 of 240 rows remain and 50 are kept.
    if (c.limit >= 0 && static_cast<qint64>(expected.size()) > c.limit)
        expected.resize(static_cast<std::size_t>(c.limit));

    client::TelemetryRepository repository(paths);
    // The end lies far past the last reading, so only the start at one second and the limit shape
    // the result.
    const auto history = await(repository.queryTargetDisplacement(kId, kBase + 1'000'000'000, FilterMethod::none,
                                                                  kMinute, c.limit, kBase + 1000));
    ASSERT_EQ(history.rows.size(), static_cast<qsizetype>(expected.size()));
    EXPECT_TRUE(history.newestFirst);
    for (qsizetype i = 0; i < history.rows.size(); ++i) {
        const auto& [target, second] = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(history.rows[i].ts, kBase + second * 1000) << "row " << i;
        // Rows of several targets are merged into one list, so each must still point to its own
        // target's name and, below, carry its values.
        EXPECT_EQ(history.targetId(history.rows[i]), QStringLiteral("T%1").arg(target)) << "row " << i;
        EXPECT_DOUBLE_EQ(history.rows[i].sigmaX, target) << "row " << i << " keeps its own target's values";
    }
    repository.closeDeviceDatabase(kId);
}

// The cases differ in how many targets have to be merged. With equal times, 5 targets of 10
// readings lose the five rows on second 0 and leave 45; 70 targets of 3 readings give 209 rows,
// cut to 100.
INSTANTIATE_TEST_SUITE_P(Reads, AllTargets,
                         testing::Values(AllTargetsCase{"oneTarget", 1, 20, 3000, false},
                                         AllTargetsCase{"interleaved", 8, 30, 3000, false},
                                         AllTargetsCase{"limitCutsAcrossTargets", 8, 30, 50, false},
                                         AllTargetsCase{"equalTimes", 5, 10, 3000, true},
                                         AllTargetsCase{"noLimit", 3, 10, -1, false},
                                         // More ranges than statements kept for them.
                                         AllTargetsCase{"twentyTargets", 20, 4, 3000, false},
                                         // Past the targets a merge takes: the time index.
                                         AllTargetsCase{"manyTargets", 70, 3, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelemetryRepository, FailuresFailReadingsAndAreLoggedForBuckets)
{
    support::TempRoots temp;
    support::LogCapture log;
    client::TelemetryRepository repository{client::AppPaths(temp.roots)};
    // Opening makes the table, so it is dropped through the open connection; the queries that
    // follow find it missing and fail.
    await(repository.database(kId).execute(QStringLiteral("DROP TABLE displacement")));

    // A plain read passes the error on through its future, so the caller can tell a failure from
    // an empty window.
    EXPECT_TRUE(support::failureOf<client::SqliteError>(
        repository.queryTargetDisplacement(kId, kBase, FilterMethod::none, kMinute, 10, 0, kT1)));
    // A bucket method gives an empty history for the same fault, and the log is then the only sign
    // of it.
    EXPECT_TRUE(
        await(repository.queryTargetDisplacement(kId, kBase, FilterMethod::first, kMinute, 10, 0, kT1)).rows.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("查询标靶数据失败：")));
    // The line with the total belongs to a successful bucket query, so it must be missing after a
    // failure.
    EXPECT_FALSE(log.contains(QStringLiteral("查询结果总数: ")));

    // An id that names no folder fails the plain read and is logged for buckets.
    EXPECT_TRUE(support::failureOf<client::PathError>(
        repository.queryTargetDisplacement(QStringLiteral(".."), kBase, FilterMethod::none, kMinute, 10, 0)));
    EXPECT_TRUE(await(repository.queryTargetDisplacement(QStringLiteral(".."), kBase, FilterMethod::max, kMinute, 10,
                                                         0, kT1))
                    .rows.isEmpty());
    repository.closeDeviceDatabase(kId);
}

// Shared setup for the environment tests: insert and query fix the instrument, the one-minute
// buckets and the limit, so a test names only offsets and values.
class Envstatus : public testing::Test {
protected:
    ~Envstatus() override { repository.closeDeviceDatabase(kId); }

    void insert(qint64 offset, Json values)
    {
        // The object was taken by value, so the stamp does not reach the caller's copy.
        // insertRecord expects the reading under "DeviceEnvStatus" with its time inside.
        values["ts"] = kBase + offset;
        const Json telemetry{{"DeviceEnvStatus", values}};
        ASSERT_TRUE(await(repository.insertRecord(kId, telemetry)));
    }

    // The default window covers offsets 0 to 120'000, which holds the readings of both minutes
    // used in the tests.
    [[nodiscard]] QList<EnvstatusRow> query(FilterMethod method, qint64 start = 0, qint64 end = 120000)
    {
        return await(repository.query(kId, kBase + end, method, kMinute, 3000, kBase + start));
    }

    support::TempRoots temp;
    support::LogCapture log;
    client::EnvstatusRepository repository{client::AppPaths(temp.roots)};
};

struct EnvCase {
    // An empty value in the expected rows means that the reading or bucket has no number for
    // alsIr.
    const char* name;
    FilterMethod method;
    std::vector<std::pair<qint64, std::optional<double>>> expected;  // ts offset, alsIr
};

class EnvstatusMethods : public Envstatus, public testing::WithParamInterface<EnvCase> {};

// In the first minute only 4 and 8 count for alsIr, so the average is 12 / 2 = 6 and not a quarter
// of the sum. The second minute has one reading without the key: it still gives a row, with no
// value for it.
TEST_P(EnvstatusMethods, ReducesEachBucketIgnoringMissingKeys)
{
    insert(5000, Json{{"wyBottomTemp", 20.0}, {"alsIr", 4}});
    insert(30000, Json{{"wyBottomTemp", 22.0}});  // no alsIr
    insert(40000, Json{{"wyBottomTemp", 23.0}, {"alsIr", "n/a"}});  // not a number: takes no part either
    insert(55000, Json{{"wyBottomTemp", 24.0}, {"alsIr", 8}});
    insert(90000, Json{{"wyBottomTemp", 30.0}});

    const auto rows = query(GetParam().method);
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(GetParam().expected.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& [offset, alsIr] = GetParam().expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(rows[i].ts, kBase + offset) << "row " << i;
        EXPECT_EQ(rows[i].value(QStringLiteral("alsIr")), alsIr) << "row " << i;
        // No reading has cpuTemp, so it must be absent in each row and not turn into 0.
        EXPECT_FALSE(rows[i].value(QStringLiteral("cpuTemp")).has_value()) << "row " << i;
        EXPECT_TRUE(rows[i].value(QStringLiteral("wyBottomTemp")).has_value()) << "row " << i;
    }
}

// Average, max and min are placed at the bucket's start, 0 or 60'000. First and last keep the time
// of the reading they picked, and its own alsIr.
INSTANTIATE_TEST_SUITE_P(
    Methods, EnvstatusMethods,
    testing::Values(EnvCase{"none", FilterMethod::none, {{90000, {}}, {55000, 8}, {40000, {}}, {30000, {}}, {5000, 4}}},
                    EnvCase{"average", FilterMethod::average, {{60000, {}}, {0, 6}}},
                    EnvCase{"max", FilterMethod::max, {{60000, {}}, {0, 8}}},
                    EnvCase{"min", FilterMethod::min, {{60000, {}}, {0, 4}}},
                    EnvCase{"first", FilterMethod::first, {{90000, {}}, {5000, 4}}},
                    EnvCase{"last", FilterMethod::last, {{90000, {}}, {55000, 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Envstatus, AverageOfAKeyPresentInEveryReading)
{
    // One number is stored with a fraction and one as a whole number; both count, and (20 + 23) /
    // 2 gives 21.5.
    insert(5000, Json{{"wyBottomTemp", 20.0}});
    insert(30000, Json{{"wyBottomTemp", 23}});
    const auto rows = query(FilterMethod::average);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(*rows.first().value(QStringLiteral("wyBottomTemp")), 21.5);
    EXPECT_FALSE(rows.first().value(QStringLiteral("cpuTemp")).has_value()) << "a bucket without any value gives none";
    // A key the repository does not know is answered with no value instead of an error.
    EXPECT_FALSE(rows.first().value(QStringLiteral("noSuchKey")).has_value());
}

TEST_F(Envstatus, WindowEndsAreIncludedAndALaterReadingReplaces)
{
    insert(0, Json{{"cpuTemp", 40}});
    // The next line inserts at the same time again. The later record takes the place of this one,
    // so the window holds two rows and not three.
    insert(60000, Json{{"cpuTemp", 41}});
    insert(60000, Json{{"cpuTemp", 45}});
    // The readings lie exactly on the start and the end, so two rows come back only if both ends
    // are included. The first row is the newest, at 60'000.
    const auto rows = query(FilterMethod::none, 0, 60000);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(*rows.first().value(QStringLiteral("cpuTemp")), 45);
    EXPECT_TRUE(log.contains(QStringLiteral("EnvstatusRepository-查询结果数量: 2")));
}

TEST_F(Envstatus, InsertWithoutAReadingFails)
{
    // The first record has no "DeviceEnvStatus" part and the second has a reading without "ts".
    // Both give false through the future instead of an error.
    EXPECT_FALSE(await(repository.insertRecord(kId, Json{{"Other", Json::object()}})));
    EXPECT_FALSE(await(repository.insertRecord(kId, Json{{"DeviceEnvStatus", {{"cpuTemp", 1}}}})));
    // Each refused record leaves its own log line, hence two.
    EXPECT_EQ(log.texts().filter(QStringLiteral("EnvstatusRepository.insertRecord 插入失败: ")).size(), 2);
}

TEST_F(Envstatus, BadRowsAreSkipped)
{
    // One value is a text, so the row itself is good and only that key has no number.
    insert(5000, Json{{"cpuTemp", 40}, {"alsLx", "bright"}});
    // A row another writer left with a time that is not whole; opening the file again
    // gives the same connection.
    auto db = client::SqliteDatabase::open(client::AppPaths(temp.roots).getDatabasePath(kId) + "/envstatus.db", {});
    EXPECT_EQ(db.get(), &repository.database(kId));
    // Written straight into the table, because the fixture's insert always stamps a whole time.
    await(db->execute(QStringLiteral("INSERT INTO envstatus VALUES (?, '{}')"), {kBase + 6000.5}));

    const auto rows = await(repository.query(kId, kBase + 120000, FilterMethod::none, kMinute, 3000, kBase));
    EXPECT_TRUE(log.contains(QStringLiteral("EnvstatusRepository.query 存在bad数据: ")));
    // The row with the odd time is left out and logged, and the good one beside it is still
    // returned.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(*rows.first().value(QStringLiteral("cpuTemp")), 40);
    EXPECT_FALSE(rows.first().value(QStringLiteral("alsLx")).has_value()) << "a value that is not a number gives none";
}

TEST_F(Envstatus, AFailedQueryIsLoggedAndCounted)
{
    insert(5000, Json{{"cpuTemp", 40}});
    // The reading was stored first, so the empty result below comes from the failure and not from
    // an empty table.
    await(repository.database(kId).execute(QStringLiteral("DROP TABLE envstatus")));
    EXPECT_TRUE(query(FilterMethod::last).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("查询环境状态数据失败：")));
    // The count is logged even after a failure, as 0, unlike the total of the displacement query.
    EXPECT_TRUE(log.contains(QStringLiteral("EnvstatusRepository-查询结果数量: 0")));
}

}  // namespace
