/*
 * Drives SqliteDatabase against real SQLite files in a temporary folder to pin down what its
 * callers may rely on. A test opens a file with a small versioned schema, hands it work that runs
 * on another thread in the order given, and awaits the resulting tasks on its own thread. Holders
 * of the same file share one connection, so a test that needs a fresh open must first let go of
 * its last pointer. Two tests also use SQLiteCpp directly, to play a second program working on the
 * same file.
 */
#include "base/sqlite_database.h"

#include "support/await.h"
#include "support/log_capture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using client::SqliteConnection;
using client::SqliteDatabase;
using support::await;

// Column w comes from onUpgrade alone: onCreate makes just v whatever the version, so a query for
// w proves that an upgrade ran.
SqliteDatabase::Schema tableSchema(int version, std::shared_ptr<std::atomic<int>> upgradedFrom = nullptr)
{
    SqliteDatabase::Schema schema;
    schema.version = version;
    schema.onCreate = [](SqliteConnection& db) { db.execute(QStringLiteral("CREATE TABLE t (v INTEGER)")); };
    // Captured by value, so the callback shares ownership of the number. It is atomic because the
    // callback may run on the worker thread while the test reads it on its own.
    schema.onUpgrade = [upgradedFrom](SqliteConnection& db, int oldVersion, int) {
        if (upgradedFrom)
            *upgradedFrom = oldVersion;
        db.log(QStringLiteral("upgraded from %1").arg(oldVersion));
        db.execute(QStringLiteral("ALTER TABLE t ADD COLUMN w TEXT"));
    };
    return schema;
}

class Sqlite : public testing::Test {
protected:
    // Each test gets its own folder, so several can use the name x.db without seeing each other's
    // rows. It outlives the pointers held in the test body.
    QTemporaryDir dir;
    QString file(const char* relative) const { return dir.path() + "/" + QString::fromLatin1(relative); }

    // COUNT(*) gives one row even for an empty table, so first() is valid here and the result is
    // then 0.
    static qint64 count(SqliteDatabase& db)
    {
        return await(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM t"))).first().value("n").toLongLong();
    }
    static QString journalMode(SqliteDatabase& db)
    {
        return await(db.query(QStringLiteral("PRAGMA journal_mode"))).first().value("journal_mode").toString();
    }
};

TEST_F(Sqlite, OneConnectionPerFileAndParentsCreated)
{
    const auto first = SqliteDatabase::open(file("a/b/one.db"), tableSchema(1));
    // The folder is checked before any work is awaited. The file is checked after userVersion,
    // which cannot answer until the file has been opened.
    EXPECT_TRUE(QFileInfo(file("a/b")).isDir());
    EXPECT_EQ(await(first->userVersion()), 1);
    EXPECT_TRUE(QFileInfo(file("a/b/one.db")).isFile());
    // This tidies to a/b/one.db. The test makes no folder c, so the match must come from the
    // path's text and not from looking it up on disk.
    const auto second = SqliteDatabase::open(file("a/./c/../b/one.db"), tableSchema(1));
    EXPECT_EQ(first.get(), second.get());
    const auto other = SqliteDatabase::open(file("a/b/two.db"), tableSchema(1));
    EXPECT_NE(first.get(), other.get());
}

TEST_F(Sqlite, ClosedWhenTheLastHolderLetsGo)
{
    // The count is static and covers the whole process, so the test compares against its starting
    // value instead of zero.
    const std::size_t before = SqliteDatabase::openCount();
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(SqliteDatabase::openCount(), before + 1);
    db.reset();
    EXPECT_EQ(SqliteDatabase::openCount(), before);
}

TEST_F(Sqlite, WalModeAndBoundValues)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(journalMode(*db), "wal");
    // Bound as a value, this text is not parsed as SQL. An INTEGER column keeps text that is no
    // number as text, so it comes back unchanged.
    const QString hostile = QStringLiteral("1); DROP TABLE t; --");
    await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {hostile}));
    const auto rows = await(db->query(QStringLiteral("SELECT v FROM t")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("v").toString(), hostile);
}

TEST_F(Sqlite, TransactionRollsBackAsAWhole)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    const auto failure = support::failureOf<client::SqliteError>(db->run([](SqliteConnection& c) {
        // The first insert succeeds and the second fails for want of a table. The exception leaves
        // the transaction, which must undo the first as well, hence the count of 0 below.
        c.transaction([&] {
            c.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            c.execute(QStringLiteral("INSERT INTO missing (v) VALUES (2)"));
        });
    }));
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string(failure->what()).find("missing"), std::string::npos) << failure->what();
    EXPECT_EQ(count(*db), 0);

    const QList<QVariantList> rows{{1}, {2}, {QStringLiteral("three")}};
    EXPECT_EQ(await(db->executeBatch(QStringLiteral("INSERT INTO t (v) VALUES (?)"), rows)), 3);
    // The first row fits the single placeholder and the second has a value too many. The 4 must
    // therefore be undone, leaving the three rows of the batch before.
    const QList<QVariantList> broken{{4}, {5, 6}};
    EXPECT_THROW(await(db->executeBatch(QStringLiteral("INSERT INTO t (v) VALUES (?)"), broken)), client::SqliteError)
        << "a value without a place fails the batch";
    EXPECT_EQ(count(*db), 3) << "a failed batch leaves nothing behind";
}

TEST_F(Sqlite, CreateOnceThenUpgradeFromTheStoredVersion)
{
    support::LogCapture log;
    {
        // The inner scope releases the file. Were this pointer still held, the next open would
        // share its connection and the version 3 schema would not come into play.
        auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
        await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (7)")));
        EXPECT_EQ(await(db->userVersion()), 1);
    }
    auto upgradedFrom = std::make_shared<std::atomic<int>>(0);
    // Going from 1 to 3 takes a single onUpgrade call with 1 as the old version; a second call
    // would fail, since w would already exist.
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(3, upgradedFrom));
    const auto rows = await(db->query(QStringLiteral("SELECT v, w FROM t")));
    // Read after the query has been awaited, because the upgrade is sure to have run by then.
    EXPECT_EQ(*upgradedFrom, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("upgraded from 1"))) << "the schema's log line reaches the log first";
    EXPECT_EQ(await(db->userVersion()), 3);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("v").toLongLong(), 7);
}

TEST_F(Sqlite, ReadsCommittedRowsWhileAnotherConnectionWrites)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)")));

    // Another program's connection, as the native data library keeps one.
    SQLite::Database writer(file("x.db").toStdString(), SQLite::OPEN_READWRITE);
    // The transaction begins deferred, so the write lock is taken by the insert that follows.
    SQLite::Transaction pending(writer);
    writer.exec("INSERT INTO t (v) VALUES (2)");

    EXPECT_EQ(count(*db), 1) << "the open write neither blocks nor shows";
    pending.commit();
    // This runs the same SQL text as the count before the commit. A statement left without a reset
    // would keep its read transaction open and still answer 1.
    EXPECT_EQ(count(*db), 2) << "the kept statement holds no old snapshot";
}

TEST_F(Sqlite, OpensAFileAnotherProgramHoldsInRollbackMode)
{
    {
        SQLite::Database made(file("x.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        made.exec("CREATE TABLE t (v INTEGER)");
        made.exec("INSERT INTO t (v) VALUES (1)");
        // Matches the version of tableSchema(1), so neither callback is due; onCreate would fail
        // here because t already exists.
        made.exec("PRAGMA user_version = 1");
    }
    // The other program reads in rollback mode: the switch to WAL cannot happen now.
    auto reader = std::make_unique<SQLite::Database>(file("x.db").toStdString(), SQLite::OPEN_READWRITE);
    auto reading = std::make_unique<SQLite::Transaction>(*reader);
    // A deferred transaction holds no lock until its first read. This select takes the shared
    // lock, and the open transaction keeps it.
    reader->execAndGet("SELECT COUNT(*) FROM t");

    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(count(*db), 1);
    EXPECT_EQ(journalMode(*db), "delete");

    // The transaction refers to its database and rolls back through it, so it has to go first.
    // Releasing db then makes the next open a new connection that can try the switch again.
    reading.reset();
    reader.reset();
    db.reset();
    db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(journalMode(*db), "wal") << "a later open switches";
}

TEST_F(Sqlite, PlaceholdersForAList)
{
    EXPECT_EQ(SqliteDatabase::placeholders(3), QStringLiteral("?, ?, ?"));
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    for (int v : {1, 2, 3})
        await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}));
    // The list gives both the number of placeholders and the values: two ids make "v IN (?, ?)",
    // which picks 1 and 3 out of three rows.
    const QVariantList ids{1, 3};
    const auto rows = await(db->query(
        QStringLiteral("SELECT v FROM t WHERE v IN (%1) ORDER BY v").arg(SqliteDatabase::placeholders(ids.size())), ids));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value("v").toLongLong(), 3);
}

TEST_F(Sqlite, WorkRunsOnItsOwnThreadAndTheEventLoopKeepsTurning)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    // The read cannot end before a timer of the caller's event loop has fired: a
    // caller that waited on it would never get there.
    std::atomic<bool> released{false};
    // Set on this thread and polled by the worker, hence atomic. The ticks counter can be a plain
    // int, as the ticker's timeouts arrive on this thread.
    QTimer::singleShot(20, [&] { released = true; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);

    const auto* caller = QThread::currentThread();
    const auto worker = await(db->run([&released, caller](SqliteConnection& c) {
        EXPECT_NE(QThread::currentThread(), caller);
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // And a read that takes SQLite itself some time.
        const auto rows = c.query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                                 " WHERE i < 300000) SELECT SUM(i) AS s FROM n"));
        // 300000 * 300001 / 2 = 45000150000, which is too large for 32 bits.
        EXPECT_EQ(rows.first().value("s").toLongLong(), 45'000'150'000);
        return QThread::currentThread();
    }));
    EXPECT_NE(worker, caller);
    EXPECT_GT(ticks, 0);
}

TEST_F(Sqlite, WorkRunsInTheOrderGivenAndWritesAreSeenByLaterReads)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    // Nothing is awaited until the read: every write was only given before it.
    std::vector<QCoro::Task<int>> writes;
    for (int v = 1; v <= 50; ++v)
        writes.push_back(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}));
    // Matches the ten rows 41 to 50 and turns them into 410 to 500. That gives the 10 changed rows
    // and the maximum of 500 checked below, and holds only if all the inserts ran first.
    auto update = db->execute(QStringLiteral("UPDATE t SET v = v * 10 WHERE v > 40"));
    const auto rows = await(db->query(QStringLiteral("SELECT COUNT(*) AS n, MAX(v) AS top FROM t")));
    EXPECT_EQ(rows.first().value("n").toLongLong(), 50);
    EXPECT_EQ(rows.first().value("top").toLongLong(), 500);
    EXPECT_EQ(await(std::move(update)), 10);

    // Given before the last holder let go, seen after the file opened again.
    auto late = db->execute(QStringLiteral("INSERT INTO t (v) VALUES (99)"));
    db.reset();
    db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    // The fifty rows from above plus the late one. Its task can still be awaited after the object
    // that issued it has been released.
    EXPECT_EQ(count(*db), 51);
    EXPECT_EQ(await(std::move(late)), 1);
}

TEST_F(Sqlite, AFailedOpenFailsTheWorkAndTheNextWorkTriesAgain)
{
    // A folder where the file should be: SQLite cannot open it.
    ASSERT_TRUE(QDir().mkpath(file("x.db")));
    // The open itself returns normally even though the path is a folder; the error arrives through
    // the task of each piece of work.
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_TRUE(support::failureOf<client::SqliteError>(db->userVersion()));
    EXPECT_TRUE(support::failureOf<client::SqliteError>(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"))));

    ASSERT_TRUE(QDir(file("x.db")).removeRecursively());
    EXPECT_EQ(await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"))), 1);
    // One row and not two: the insert that failed earlier is not replayed once the file can be
    // opened.
    EXPECT_EQ(count(*db), 1);
}

TEST_F(Sqlite, WhatAJobThrowsReachesTheCallerAsItWas)
{
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    // The return type is spelled out because a body that only throws would be deduced as void.
    // Asking for Refused checks that the exception keeps its own type instead of turning into a
    // SqliteError.
    const auto failure = support::failureOf<Refused>(db->run([](SqliteConnection&) -> int { throw Refused("no"); }));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "no");
    EXPECT_EQ(count(*db), 0) << "the worker goes on after a failed job";
}

// The leak check at exit reads every thread's stack; a worker still on its way out
// then crashes it, so the workers of released files are joined before.
TEST_F(Sqlite, ReleasedWorkersAreJoinedAndFilesStillHeldGoOn)
{
    // Static, because a local struct cannot use the automatic variables of the function around it.
    static std::atomic<int> ended{0};
    struct EndOfThread {
        ~EndOfThread() { ++ended; }
    };
    // Long enough that the threads are still at work when the join starts.
    const auto slowRead = [](SqliteConnection& c) {
        // Built when a thread first passes this line and destroyed when that thread ends, so ended
        // grows by one for each thread that ran this job. The worker of held.db does not run it
        // and is not counted.
        thread_local EndOfThread mark;
        static_cast<void>(mark);
        return c.query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                      " WHERE i < 300000) SELECT SUM(i) AS s FROM n"))
            .first()
            .value("s")
            .toLongLong();
    };
    auto held = SqliteDatabase::open(file("held.db"), tableSchema(1));
    EXPECT_EQ(count(*held), 0);
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(count(*db), 0);  // the file is made, so the second thread may open it
    auto onWorker = db->run(slowRead);
    auto aside = db->runAside(slowRead);
    // Has to come before the join, which waits for the workers of released files; held stays open
    // and must still take work afterwards.
    db.reset();
    SqliteDatabase::joinReleasedWorkers();
    EXPECT_EQ(ended, 2) << "the worker and the second thread have ended";
    // The results outlive the threads that made them, so both tasks can be awaited after the join.
    EXPECT_EQ(await(std::move(onWorker)), 45'000'150'000);
    EXPECT_EQ(await(std::move(aside)), 45'000'150'000);

    EXPECT_EQ(await(held->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"))), 1);
    db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(await(db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"))), 1);
    EXPECT_EQ(count(*db), 1);
}

}  // namespace
