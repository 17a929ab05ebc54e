/*
 * Sends export commands through the bridge against real database files and checks both the posts
 * that come back and the files left in the documents folder. A typical test makes a database,
 * sends a start, waits for the end posts and then compares the posts with the expected state,
 * counts and error text. Tests that act on a running export use a big database so that there is
 * time to do so. Failed and stopped exports must leave the folder as they found it, apart from
 * files that others put there.
 */
#include "native_fixture.h"

#include "support/await.h"

#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/native_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace native_test {
namespace {

using bindings::ExportCommand;
using bindings::ExportCommandStart;
using bindings::ExportCommandStop;
using bindings::ExportState;

// Spread over the targets of a big database: with ten of them, one target is expected to have
// 30000 rows.
constexpr int kBigRows = 300000;

// A file that can't be opened reads as empty, so comparing with non-empty content also fails when
// the file is missing.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files in the documents folder, the hidden part files included.
QStringList documents(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

using ExportJobs = NativeLibraryTest;

TEST_F(ExportJobs, AStopEndsTheExportWithItsCountsAndLeavesNoFile)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 10, kBigRows);
    const QString out = documentsFile(QStringLiteral("big.csv"));
    send(ExportCommand(ExportCommandStart{request(db, out, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"})}));
    // Waiting for the first post makes sure the export has begun, so the stop meets a running job
    // and not an idle library.
    ASSERT_TRUE(support::waitUntil([&] { return !exportPosts.empty(); }));
    send(ExportCommand(ExportCommandStop{}));
    ASSERT_TRUE(waitForEnds());

    const auto& last = exportPosts.back();
    EXPECT_EQ(last.state, ExportState::stopped);
    EXPECT_EQ(last.total, kBigRows);
    // Strictly less, so the test fails if the export gets through all rows before the stop takes
    // effect; the row count has to stay large enough for that.
    EXPECT_LT(last.done, last.total);
    EXPECT_FALSE(last.error);
    // The final post must carry the highest count: a stop may not report fewer rows than an
    // earlier progress post did.
    for (const auto& post : exportPosts)
        EXPECT_LE(post.done, last.done);
    EXPECT_TRUE(documents(temp.roots.documents).isEmpty()) << documents(temp.roots.documents).join(u' ').toStdString();
}

TEST_F(ExportJobs, ASecondStartFailsAndTheRunningExportGoesOn)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 10, kBigRows);
    const QString out = documentsFile(QStringLiteral("big.csv"));
    send(ExportCommand(ExportCommandStart{request(db, out, {"t0"})}));
    // Sent without waiting in between, while the first export still has 30000 rows to write. It
    // names another target and another file, so the refusal can't come from a clash of names.
    send(ExportCommand(ExportCommandStart{request(db, documentsFile(QStringLiteral("second.csv")), {"t1"})}));
    // Two ends are awaited, one from the refusal and one from the first export.
    ASSERT_TRUE(waitForEnds(2));

    // The refusal may fall anywhere among the first export's posts.
    std::vector<bindings::ExportProgress> first;
    int refusals = 0;
    for (const auto& post : exportPosts) {
        if (post.state == ExportState::failed) {
            EXPECT_EQ(describe({post}).front(), "failed 0 0 an export is already running");
            ++refusals;
        } else {
            first.push_back(post);
        }
    }
    EXPECT_EQ(refusals, 1);
    // With the refusal taken out, the remaining posts must look like those of an undisturbed
    // export.
    expectExportEnd(first, "finished 30000 30000");
    // 30000 rows and the header, each ended by CRLF, make 30001.
    EXPECT_EQ(contentOf(out).count("\r\n"), 30001);
    EXPECT_EQ(documents(temp.roots.documents), QStringList{QStringLiteral("big.csv")});
}

// Stops both job kinds before anything runs, then starts an export. That export must finish
// normally, which shows that an idle stop is not kept and applied to the next job.
TEST_F(ExportJobs, AStopWhileIdlePostsNothing)
{
    const QString db = makeDatabase(QStringLiteral("dev"), {{"a", 1, 1, 1, 1, 1, 1}});
    send(ExportCommand(ExportCommandStop{}));
    send(bindings::SyncCommand(bindings::SyncCommandStop{}));
    send(ExportCommand(ExportCommandStart{request(db, documentsFile(QStringLiteral("a.csv")), {"a"})}));
    ASSERT_TRUE(waitForEnds());
    // Gives posts that are still queued a chance to arrive, so that an unexpected extra one is
    // seen by the checks below.
    support::processEvents();
    expectExportEnd(exportPosts, "finished 1 1");
    EXPECT_TRUE(syncPosts.empty());
}

TEST_F(ExportJobs, ANameTakenWhileWritingFailsAndTheFileStaysAsItWas)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 1, kBigRows);
    const QString out = documentsFile(QStringLiteral("big.csv"));
    send(ExportCommand(ExportCommandStart{request(db, out, {"t0"})}));
    // By now the start checks have passed, so the clash below is met later than the one in the
    // name_taken refusal, though the error text is the same.
    ASSERT_TRUE(support::waitUntil([&] { return !exportPosts.empty(); }));
    {
        // NewOnly fails if the file exists, so this also proves that the export has not yet
        // created anything under its final name. The inner scope closes the file, so its content
        // is on disk before the export ends.
        QFile other(out);
        ASSERT_TRUE(other.open(QIODevice::NewOnly));
        other.write("someone else's");
    }
    ASSERT_TRUE(waitForEnds());

    const auto& last = exportPosts.back();
    EXPECT_EQ(last.state, ExportState::failed);
    EXPECT_EQ(last.error, out.toStdString() + " already exists");
    EXPECT_EQ(contentOf(out), QByteArray("someone else's"));
    // The folder must hold just the other writer's file, so the export's hidden part file has to
    // be gone too.
    EXPECT_EQ(documents(temp.roots.documents), QStringList{QStringLiteral("big.csv")});
}

// Start refusals: one failed message with its text, no file.
struct RefusalCase {
    std::string name;
    // Given the fixture, returns the request.
    std::function<bindings::ExportRequest(NativeLibraryTest&, const QString& db)> request;
    std::string error;  // %o: the output path, %d: the database folder
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The cases' lambdas stand outside the class and can't reach protected members, so the using
// declarations make the needed ones public here.
class ExportRefusals : public NativeLibraryTest, public testing::WithParamInterface<RefusalCase> {
public:
    using NativeLibraryTest::documentsFile;
    using NativeLibraryTest::request;
    using NativeLibraryTest::temp;
    using NativeLibraryTest::paths;
};

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that contains the key itself is not
    // replaced again and the loop ends.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

TEST_P(ExportRefusals, FailAtOnceWithTheirText)
{
    // The database and taken.csv exist in every case, so a case fails only for the one thing its
    // request gets wrong, and the later checks can show that the existing file was not touched.
    const QString db = makeDatabase(QStringLiteral("dev"), {{"a", 1, 1, 1, 1, 1, 1}});
    QFile taken(documentsFile(QStringLiteral("taken.csv")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    const auto r = GetParam().request(*this, db);
    send(ExportCommand(ExportCommandStart{r}));
    ASSERT_TRUE(waitForEnds());
    support::processEvents();

    // The placeholders are filled from the request itself, because the paths lie in a temporary
    // folder and are known only at run time.
    const auto error = replaced(replaced(GetParam().error, "%o", r.outputPath), "%d", r.dbPath);
    // Comparing the whole list, not just its last entry, shows that a refusal posts no progress
    // before it.
    EXPECT_EQ(describe(exportPosts), (std::vector<std::string>{"failed 0 0 " + error}));
    EXPECT_EQ(documents(temp.roots.documents), QStringList{QStringLiteral("taken.csv")});
    EXPECT_EQ(contentOf(taken.fileName()), QByteArray("mine"));
}

// The cast holds because the test body passes its own fixture, an ExportRefusals. The cases take
// the base type since their struct is declared before that class, which needs the struct as its
// parameter.
bindings::ExportRequest withPaths(NativeLibraryTest& t, const QString& db, const QString& out)
{
    auto& f = static_cast<ExportRefusals&>(t);
    return f.request(db, out, {"a"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefusals,
    testing::Values(
        RefusalCase{"missing_database",
                    [](NativeLibraryTest& t, const QString&) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, f.paths.getDatabasePath(QStringLiteral("nobody")),
                                         f.documentsFile(QStringLiteral("x.csv")));
                    },
                    "no telemetry database at %d/telemetry.db"},
        RefusalCase{"database_outside_the_root",
                    [](NativeLibraryTest& t, const QString& db) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, db + QStringLiteral("/../../../elsewhere"),
                                         f.documentsFile(QStringLiteral("x.csv")));
                    },
                    "%d lies outside the databases folder"},
        RefusalCase{"output_outside_the_documents_folder",
                    [](NativeLibraryTest& t, const QString& db) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, db, f.temp.path() + QStringLiteral("/x.csv"));
                    },
                    "%o lies outside the documents folder"},
        RefusalCase{"output_through_dot_dot",
                    [](NativeLibraryTest& t, const QString& db) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, db, f.documentsFile(QStringLiteral("../x.csv")));
                    },
                    "%o lies outside the documents folder"},
        RefusalCase{"output_is_the_documents_folder",
                    [](NativeLibraryTest& t, const QString& db) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, db, f.temp.roots.documents + QStringLiteral("/"));
                    },
                    "%o lies outside the documents folder"},
        RefusalCase{"relative_output",
                    [](NativeLibraryTest& t, const QString& db) { return withPaths(t, db, QStringLiteral("x.csv")); },
                    "%o is not an absolute path"},
        RefusalCase{"name_taken",
                    [](NativeLibraryTest& t, const QString& db) {
                        auto& f = static_cast<ExportRefusals&>(t);
                        return withPaths(t, db, f.documentsFile(QStringLiteral("taken.csv")));
                    },
                    "%o already exists"}),
    [](const auto& info) { return info.param.name; });

// Overwrites the bytes at `offset` of a database file with ones SQLite cannot read.
void spoil(const QString& file, qint64 offset, qint64 length)
{
    QFile f(file);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
    // unspoiled file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    f.write(QByteArray(length, '\xFF'));
}

// Spoils the middle leaf page of the table and of the index holding the values, so
// the counting (over the key) works and the reading of the rows fails half-way.
void spoilRowPages(const QString& file)
{
    qint64 pageSize = 0;
    std::vector<qint64> pages;
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE, 5000);
        // Moves what is in the write-ahead log into the main file and empties the log. Otherwise
        // pages could still be read from the log and the bytes spoiled in the main file would not
        // matter.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        pageSize = db.execAndGet("PRAGMA page_size").getInt64();
        for (const char* name : {"displacement", "displacement_target_values"}) {
            SQLite::Statement leaves(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno");
            leaves.bind(1, name);
            std::vector<qint64> of;
            while (leaves.executeStep())
                of.push_back(leaves.getColumn(0).getInt64());
            // With at least three leaves the middle one is neither first nor last: of three, index
            // 3 / 2 = 1 is taken.
            ASSERT_GT(of.size(), 2u) << name;
            pages.push_back(of[of.size() / 2]);
        }
    }
    // Page numbers start at 1, so page 5 of 4096 bytes begins at 4 * 4096 = 16384. The connection
    // was closed with the scope above, so the file is changed while this helper has no database
    // open.
    for (const qint64 page : pages)
        spoil(file, (page - 1) * pageSize, pageSize);
}

// The spoil function gets the database file after the rows are written and before the export
// starts.
struct DatabaseFaultCase {
    std::string name;
    std::function<void(const QString& file)> spoil;
    std::string error;
};

void PrintTo(const DatabaseFaultCase& c, std::ostream* os) { *os << c.name; }

class ExportDatabaseFaults : public NativeLibraryTest, public testing::WithParamInterface<DatabaseFaultCase> {};

TEST_P(ExportDatabaseFaults, FailAndLeaveNoFile)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 2, 20000);
    GetParam().spoil(db + QStringLiteral("/telemetry.db"));
    send(ExportCommand(ExportCommandStart{request(db, documentsFile(QStringLiteral("dev.csv")), {"t0", "t1"})}));
    ASSERT_TRUE(waitForEnds());
    support::processEvents();

    // Only the last post is checked, since progress posts may come before a fault that is found
    // while reading.
    const auto& last = exportPosts.back();
    EXPECT_EQ(last.state, ExportState::failed);
    EXPECT_EQ(last.error.value_or(""), GetParam().error);
    EXPECT_TRUE(documents(temp.roots.documents).isEmpty()) << documents(temp.roots.documents).join(u' ').toStdString();
}

// The first case overwrites the first 16 bytes, where SQLite keeps its file signature, so the file
// is not recognised at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDatabaseFaults,
    testing::Values(DatabaseFaultCase{"not_a_database", [](const QString& f) { spoil(f, 0, 16); },
                                      "database error: file is not a database"},
                    // Found while reading, after the part file was made.
                    DatabaseFaultCase{"rows_unreadable", spoilRowPages,
                                      "database error: database disk image is malformed"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ExportJobs, WithoutRootsEveryJobFails)
{
    const QString db = makeDatabase(QStringLiteral("dev"), {{"a", 1, 1, 1, 1, 1, 1}});
    // Starts the bridge with empty roots. The database and the output path are the usual ones, so
    // the failure comes from the roots alone.
    startBridge({});
    send(ExportCommand(ExportCommandStart{request(db, documentsFile(QStringLiteral("a.csv")), {"a"})}));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(describe(exportPosts), (std::vector<std::string>{"failed 0 0 no databases folder set in the library"}));
    EXPECT_TRUE(documents(temp.roots.documents).isEmpty());
}

TEST_F(ExportJobs, AnUndecodableCommandFailsWithTheDecodeText)
{
    auto library = bindings::NativeLibrary::open(QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so"));
    const std::vector<std::uint8_t> bad{2, 0, 0, 0};
    std::string expected;
    // Decodes the same bytes here to learn the expected text, so the test does not repeat the
    // codec's wording. Should they decode after all, the text stays empty and the test ends before
    // sending.
    try {
        (void)bindings::compactDeserialize<ExportCommand>(bad);
    } catch (const std::exception& e) {
        expected = e.what();
    }
    ASSERT_FALSE(expected.empty());
    // Calls the library's exported functions directly, since the typed send used elsewhere takes a
    // command object and not raw bytes.
    library->sendFunction("bridge_send_signal_export_command")(bad.data(), bad.size(), nullptr, 0);
    library->sendFunction("bridge_send_signal_sync_command")(bad.data(), 3, nullptr, 0);
    // One end comes from each of the two commands; the sync one gets just three of the bytes, and
    // its text is only required to be non-empty.
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(describe(exportPosts), (std::vector<std::string>{"failed 0 0 " + expected}));
    ASSERT_EQ(syncPosts.size(), 1u);
    EXPECT_EQ(syncPosts[0].state, bindings::SyncState::failed);
    EXPECT_TRUE(syncPosts[0].error && !syncPosts[0].error->empty());
}

}  // namespace
}  // namespace native_test
