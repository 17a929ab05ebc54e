#include "client/common/sqlite_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using client::SqliteDatabase;

SqliteDatabase::Schema tableSchema(int version, int* upgradedFrom = nullptr)
{
    SqliteDatabase::Schema schema;
    schema.version = version;
    schema.onCreate = [](SqliteDatabase& db) { db.execute(QStringLiteral("CREATE TABLE t (v INTEGER)")); };
    schema.onUpgrade = [upgradedFrom](SqliteDatabase& db, int oldVersion, int) {
        if (upgradedFrom)
            *upgradedFrom = oldVersion;
        db.execute(QStringLiteral("ALTER TABLE t ADD COLUMN w TEXT"));
    };
    return schema;
}

class Sqlite : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* relative) const { return dir.path() + "/" + QString::fromLatin1(relative); }
};

TEST_F(Sqlite, OneConnectionPerFileAndParentsCreated)
{
    const auto first = SqliteDatabase::open(file("a/b/one.db"), tableSchema(1));
    EXPECT_TRUE(QFileInfo(file("a/b/one.db")).isFile());
    const auto second = SqliteDatabase::open(file("a/./c/../b/one.db"), tableSchema(1));
    EXPECT_EQ(first.get(), second.get());
    const auto other = SqliteDatabase::open(file("a/b/two.db"), tableSchema(1));
    EXPECT_NE(first.get(), other.get());
}

TEST_F(Sqlite, ClosedWhenTheLastHolderLetsGo)
{
    const std::size_t before = SqliteDatabase::openCount();
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(SqliteDatabase::openCount(), before + 1);
    db.reset();
    EXPECT_EQ(SqliteDatabase::openCount(), before);
}

TEST_F(Sqlite, WalModeAndBoundValues)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(db->query(QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode").toString(), "wal");
    const QString hostile = QStringLiteral("1); DROP TABLE t; --");
    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {hostile});
    const auto rows = db->query(QStringLiteral("SELECT v FROM t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("v").toString(), hostile);
}

TEST_F(Sqlite, TransactionRollsBackAsAWhole)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_THROW(db->transaction([&] {
        db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        db->execute(QStringLiteral("INSERT INTO missing (v) VALUES (2)"));
    }),
                 client::SqliteError);
    EXPECT_TRUE(db->query(QStringLiteral("SELECT v FROM t")).isEmpty());
}

TEST_F(Sqlite, CreateOnceThenUpgradeFromTheStoredVersion)
{
    {
        auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
        db->execute(QStringLiteral("INSERT INTO t (v) VALUES (7)"));
        EXPECT_EQ(db->userVersion(), 1);
    }
    int upgradedFrom = 0;
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(3, &upgradedFrom));
    EXPECT_EQ(upgradedFrom, 1);
    EXPECT_EQ(db->userVersion(), 3);
    const auto rows = db->query(QStringLiteral("SELECT v, w FROM t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("v").toLongLong(), 7);
}

TEST_F(Sqlite, ReadsCommittedRowsWhileAnotherConnectionWrites)
{
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    db->execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));

    // Another program's connection, as the native data library keeps one.
    SQLite::Database writer(file("x.db").toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction pending(writer);
    writer.exec("INSERT INTO t (v) VALUES (2)");

    EXPECT_EQ(db->query(QStringLiteral("SELECT v FROM t")).size(), 1) << "the open write neither blocks nor shows";
    pending.commit();
    EXPECT_EQ(db->query(QStringLiteral("SELECT v FROM t")).size(), 2);
}

TEST_F(Sqlite, OpensAFileAnotherProgramHoldsInRollbackMode)
{
    {
        SQLite::Database made(file("x.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        made.exec("CREATE TABLE t (v INTEGER)");
        made.exec("INSERT INTO t (v) VALUES (1)");
        made.exec("PRAGMA user_version = 1");
    }
    // The other program reads in rollback mode: the switch to WAL cannot happen now.
    auto reader = std::make_unique<SQLite::Database>(file("x.db").toStdString(), SQLite::OPEN_READWRITE);
    auto reading = std::make_unique<SQLite::Transaction>(*reader);
    reader->execAndGet("SELECT COUNT(*) FROM t");

    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(db->query(QStringLiteral("SELECT v FROM t")).size(), 1);
    EXPECT_EQ(db->query(QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode").toString(), "delete");

    reading.reset();
    reader.reset();
    db.reset();
    db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    EXPECT_EQ(db->query(QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode").toString(), "wal")
        << "a later open switches";
}

TEST_F(Sqlite, PlaceholdersForAList)
{
    EXPECT_EQ(SqliteDatabase::placeholders(3), QStringLiteral("?, ?, ?"));
    auto db = SqliteDatabase::open(file("x.db"), tableSchema(1));
    for (int v : {1, 2, 3})
        db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v});
    const QVariantList ids{1, 3};
    const auto rows = db->query(
        QStringLiteral("SELECT v FROM t WHERE v IN (%1) ORDER BY v").arg(SqliteDatabase::placeholders(ids.size())), ids);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value("v").toLongLong(), 3);
}

}  // namespace
