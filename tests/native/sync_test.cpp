/*
 * Runs whole syncs through the native library against a fake instrument, then checks the posts,
 * the requests the instrument saw, and the rows and covered ranges left in the database. The Sync
 * fixture gives the instrument two targets with equal series; a test changes the request or the
 * answers, sends a start and waits for a final state. The database is read over separate
 * connections opened for each check. Two parameterized classes build on the fixture: faults in the
 * second page, which must keep the first, and refusals, which must leave no file.
 */
#include "native_fixture.h"

#include "support/await.h"
#include "support/fake_displacement_history.h"
#include "support/fake_instrument.h"

#include "store/telemetry_repository.h"

#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>


namespace native_test {
namespace {

using bindings::SyncCommand;
using bindings::SyncCommandStart;
using bindings::SyncCommandStop;
using bindings::SyncProgress;
using bindings::SyncState;
using client::Json;

constexpr qint64 kFirst = 1700000000000;  // long before now, so coverage is recorded whole
constexpr qint64 kStep = 1000;
constexpr int kPerTarget = 12000;         // three pages of 5000
// Both ends are readings, so the last lies 11999 steps after the first, at 1700011999000.
constexpr qint64 kLast = kFirst + (kPerTarget - 1) * kStep;

// One row of sync_chain: a range of a target's time that is already fetched, both ends included.
struct Chain {
    std::string target;
    qint64 start, end;
    bool operator==(const Chain&) const = default;
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.target << " [" << c.start << ", " << c.end << "]"; }

class Sync : public NativeLibraryTest {
protected:
    void SetUp() override
    {
        // The base starts the bridge and must run first. The two series have the same times, 24000
        // readings in all.
        NativeLibraryTest::SetUp();
        history.addSeries(QStringLiteral("T1"), kFirst, kLast, kStep);
        history.addSeries(QStringLiteral("T2"), kFirst, kLast, kStep);
    }

    // By default asks for exactly the span of the series.
    bindings::SyncRequest syncRequest(std::optional<qint64> start = kFirst, std::optional<qint64> end = kLast)
    {
        bindings::SyncRequest r;
        r.baseUrl = instrument.baseUrl().toStdString();
        // The folder's name must be that of the id the instrument reports, or the library refuses
        // the sync.
        r.dbPath = paths.getDatabasePath(QStringLiteral("WY0001")).toStdString();
        r.targetIds = {"T1", "T2"};
        r.startTime = start;
        r.endTime = end;
        return r;
    }

    void sync(const bindings::SyncRequest& r)
    {
        send(SyncCommand(SyncCommandStart{r}));
        // ends() counts from the start of the test, so a plain wait for one would return at once
        // in a test's second sync.
        ASSERT_TRUE(waitForEnds(ends() + 1));
    }

    [[nodiscard]] std::string telemetryPath() const
    {
        return (paths.getDatabasePath(QStringLiteral("WY0001")) + QStringLiteral("/telemetry.db")).toStdString();
    }

    [[nodiscard]] qint64 rowCount()
    {
        // A fresh connection for each call sees what is committed by then; it throws if the file
        // doesn't exist.
        SQLite::Database db(telemetryPath(), SQLite::OPEN_READONLY, 5000);
        return db.execAndGet("SELECT COUNT(*) FROM displacement").getInt64();
    }

    [[nodiscard]] std::vector<Chain> chains()
    {
        SQLite::Database db(telemetryPath(), SQLite::OPEN_READONLY, 5000);
        // The ordering makes the result comparable with a list written out in the test.
        SQLite::Statement q(db, "SELECT target_id, start_ts, end_ts FROM sync_chain ORDER BY target_id, start_ts");
        std::vector<Chain> out;
        while (q.executeStep())
            out.push_back({q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64()});
        return out;
    }

    // Needs at least one post, so call it after a successful wait.
    [[nodiscard]] const SyncProgress& last() const { return syncPosts.back(); }

    // Declared before the history, which is constructed with it.
    support::FakeInstrument instrument{QStringLiteral("WY0001")};
    support::FakeDisplacementHistory history{instrument};
};

TEST_F(Sync, AFullSyncThenARunThatAsksForNothingOld)
{
    // The App's history reads go on while the library writes.
    client::TelemetryRepository repository(paths);
    int reads = 0;
    // Sent directly and not through sync(), which would wait for the end and leave no time for
    // reads in between.
    send(SyncCommand(SyncCommandStart{syncRequest()}));
    while (ends() == 0) {
        (void)support::await(repository.queryTargetDisplacement(QStringLiteral("WY0001"), kLast,
                                                                client::FilterMethod::none, 60000, 10, kFirst));
        ++reads;
        support::processEvents(1);
    }
    repository.closeDeviceDatabase(QStringLiteral("WY0001"));
    // Shows that the App really read while the sync was on.
    EXPECT_GT(reads, 0);

    ASSERT_EQ(last().state, SyncState::finished) << last().error.value_or("");
    EXPECT_EQ(last().percent, 100);
    // firstCount is the readings stored, secondCount the ones skipped.
    EXPECT_EQ(last().firstCount, 2 * kPerTarget);
    EXPECT_EQ(last().secondCount, 0);
    // Every post but the last, which is the final one checked above.
    for (std::size_t i = 0; i + 1 < syncPosts.size(); ++i) {
        EXPECT_EQ(syncPosts[i].state, SyncState::running);
        EXPECT_TRUE(syncPosts[i].currentTarget);
        if (i > 0) {
            EXPECT_GE(syncPosts[i].percent, syncPosts[i - 1].percent);
        }
    }
    EXPECT_EQ(rowCount(), 2 * kPerTarget);
    EXPECT_EQ(chains(), (std::vector<Chain>{{"T1", kFirst, kLast}, {"T2", kFirst, kLast}}));
    // Three pages per target, each after the last time received.
    ASSERT_EQ(history.requests().size(), 6);
    // The first page has no earlier reading to go on from. The second goes on from the 5000th,
    // which has index 4999 and the time 1700004999000.
    EXPECT_TRUE(history.requests()[0]["afterTs"].is_null());
    EXPECT_EQ(history.requests()[1]["afterTs"], kFirst + 4999 * kStep);
    EXPECT_EQ(history.requests()[0]["limit"], 5000);
    {
        SQLite::Database db(telemetryPath(), SQLite::OPEN_READONLY, 5000);
        SQLite::Statement row(db, "SELECT sigma_x, filtered FROM displacement WHERE target_id = 'T2' AND ts = ?");
        // qint64 and std::int64_t can be different types of the same size, and bind has an
        // overload for the latter.
        row.bind(1, static_cast<std::int64_t>(kFirst + 7 * kStep));
        ASSERT_TRUE(row.executeStep());
        // The fake computes a record from target and time, so asking it again gives the values it
        // sent.
        const Json expected = support::FakeDisplacementHistory::record(QStringLiteral("T2"), kFirst + 7 * kStep);
        EXPECT_EQ(row.getColumn(0).getDouble(), expected["sigmaX"].get<double>());
        EXPECT_EQ(row.getColumn(1).getInt(), expected["filtered"].get<bool>() ? 1 : 0);
    }

    sync(syncRequest());
    EXPECT_EQ(last().state, SyncState::finished);
    EXPECT_EQ(last().firstCount, 0);
    // Still the six requests of the first run: the covered range alone decided that there was
    // nothing to ask.
    EXPECT_EQ(history.requests().size(), 6);
    // A range inside the covered one asks for nothing either.
    sync(syncRequest(kFirst + 100 * kStep, kFirst + 200 * kStep));
    EXPECT_EQ(last().state, SyncState::finished);
    EXPECT_EQ(history.requests().size(), 6);
}

TEST_F(Sync, AStopAbortsTheRequestKeepsWhatWasCommittedAndARestartFetchesOnlyTheGap)
{
    // Slow answers leave time to stop the sync while the second page is under way.
    history.setDelayMs(1500);
    send(SyncCommand(SyncCommandStart{syncRequest()}));
    // A count above 0 means that the first page is stored.
    ASSERT_TRUE(support::waitUntil([&] { return !syncPosts.empty() && syncPosts.back().firstCount > 0; }, 30000));
    send(SyncCommand(SyncCommandStop{}));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(last().state, SyncState::stopped);
    // Exactly one page: nothing of the aborted request is counted or kept.
    EXPECT_EQ(last().firstCount, 5000);
    EXPECT_EQ(last().currentTarget, "T1");
    EXPECT_EQ(rowCount(), 5000);
    // The covered range ends at the last stored reading, not at the end of the request, so the
    // rest can still be fetched.
    EXPECT_EQ(chains(), (std::vector<Chain>{{"T1", kFirst, kFirst + 4999 * kStep}}));

    history.setDelayMs(0);
    // Requests are numbered from 0, so this count is also the index of the restart's first one.
    const auto before = history.requests().size();
    sync(syncRequest());
    EXPECT_EQ(last().state, SyncState::finished);
    ASSERT_GT(history.requests().size(), before);
    const Json& first = history.requests()[before];
    EXPECT_EQ(first["targetId"], "T1");
    // The gap begins one millisecond after the covered end, at 1700004999001, not at the next
    // expected reading.
    EXPECT_EQ(first["startTs"], kFirst + 4999 * kStep + 1);
    EXPECT_EQ(rowCount(), 2 * kPerTarget);
    // The new range has been joined to the old one: T1 has a single chain again, not two that
    // touch.
    EXPECT_EQ(chains(), (std::vector<Chain>{{"T1", kFirst, kLast}, {"T2", kFirst, kLast}}));
}

TEST_F(Sync, RecordsOfAnotherTargetOutsideTheGapOrNotNumbersAreSkippedAndCounted)
{
    // The times 500, 600 and 700 fall between the readings of the series, so these records can't
    // be mistaken for regular ones.
    Json notNumber = support::FakeDisplacementHistory::record(QStringLiteral("T1"), kFirst + 500);
    notNumber["sigmaX"] = "1.5";
    Json missing = support::FakeDisplacementHistory::record(QStringLiteral("T1"), kFirst + 600);
    missing.erase("r");
    Json noFlags = support::FakeDisplacementHistory::record(QStringLiteral("T1"), kFirst + 700);
    // Unlike a missing value, missing flags don't make a record unusable.
    noFlags.erase("filtered");
    noFlags.erase("inserted");
    history.addOddRecord(QStringLiteral("T1"), support::FakeDisplacementHistory::record(QStringLiteral("T9"), kFirst + 1));
    // One millisecond past the requested end.
    history.addOddRecord(QStringLiteral("T1"), support::FakeDisplacementHistory::record(QStringLiteral("T1"), kLast + 1));
    history.addOddRecord(QStringLiteral("T1"), notNumber);
    history.addOddRecord(QStringLiteral("T1"), missing);
    history.addOddRecord(QStringLiteral("T1"), noFlags);
    sync(syncRequest());
    ASSERT_EQ(last().state, SyncState::finished) << last().error.value_or("");
    // Skipped are the one of T9, the one past the end, the text in place of a number and the one
    // without r. The fifth, without flags, is stored, which makes 24001 rows.
    EXPECT_EQ(last().secondCount, 4);
    EXPECT_EQ(last().firstCount, 2 * kPerTarget + 1);
    EXPECT_EQ(rowCount(), 2 * kPerTarget + 1);
}

struct FaultCase {
    std::string name;
    // A function, because the cases are built before any test has an instrument to make the answer
    // with.
    std::function<support::FakeResponse(support::FakeInstrument&)> answer;  // of the second page
    std::string error;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SyncFaults : public Sync, public testing::WithParamInterface<FaultCase> {};

TEST_P(SyncFaults, FailWithTheirTextAndKeepTheCommittedPages)
{
    // Requests count from 0, so this is the second page of T1, asked after the first was
    // committed.
    history.failRequest(1, GetParam().answer(instrument));
    sync(syncRequest());
    ASSERT_EQ(last().state, SyncState::failed);
    EXPECT_EQ(last().error, GetParam().error);
    EXPECT_EQ(last().firstCount, 5000);
    EXPECT_EQ(rowCount(), 5000);
    // A later run would go on behind the first page, as the failed one isn't marked covered.
    EXPECT_EQ(chains(), (std::vector<Chain>{{"T1", kFirst, kFirst + 4999 * kStep}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncFaults,
    testing::Values(
        FaultCase{"status_500", [](support::FakeInstrument&) { return support::FakeResponse::text("down", 500); },
                  "getDisplacementHistory: HTTP status 500"},
        FaultCase{"bad_json",
                  [](support::FakeInstrument&) {
                      // Cut off in the middle of an object, though status and content type are in
                      // order.
                      return support::FakeResponse::text("{\"code\": ", 200, "application/json");
                  },
                  "getDisplacementHistory: the reply is no JSON object"},
        FaultCase{"refusal",
                  [](support::FakeInstrument&) {
                      return support::FakeInstrument::refusal("500", QStringLiteral("storage busy"));
                  },
                  "getDisplacementHistory refused: storage busy"},
        FaultCase{"no_records",
                  [](support::FakeInstrument& i) { return i.ok(Json{{"hasMore", true}}); },
                  "getDisplacementHistory: the reply holds no records"},
        // "More to come" without a reading inside the gap: marking the gap covered
        // would skip the rest of it for good.
        FaultCase{"more_promised_none_sent",
                  [](support::FakeInstrument& i) { return i.ok(Json{{"records", Json::array()}, {"hasMore", true}}); },
                  "getDisplacementHistory: no progress for T1: more readings announced, but none came after " +
                      std::to_string(kFirst + 4999 * kStep)},
        FaultCase{"more_promised_only_strays_sent",
                  [](support::FakeInstrument& i) {
                      // One record is of the other target, the other lies before the gap, in the
                      // page already stored. Neither counts as progress.
                      const Json strays = Json::array({support::FakeDisplacementHistory::record(QStringLiteral("T2"), kFirst),
                                                       support::FakeDisplacementHistory::record(QStringLiteral("T1"), kFirst)});
                      return i.ok(Json{{"records", strays}, {"hasMore", true}});
                  },
                  "getDisplacementHistory: no progress for T1: more readings announced, but none came after " +
                      std::to_string(kFirst + 4999 * kStep)}),
    [](const auto& info) { return info.param.name; });

TEST_F(Sync, ARequestPastItsTimeOutFails)
{
    // A tenth of the delay given to the answer, so the time-out is sure to come first.
    bridge->setSyncTimeout(300);
    history.failRequest(0, instrument.ok(Json{{"records", Json::array()}}).delayed(3000));
    sync(syncRequest());
    bridge->setSyncTimeout(0);
    ASSERT_EQ(last().state, SyncState::failed);
    EXPECT_EQ(last().error, "http://127.0.0.1:" + std::to_string(instrument.port()) + "/api/rpc: timed out after 300 ms");
}

TEST_F(Sync, ANewDatabaseGetsTheAppsTablesAndKeepsItsVersion)
{
    // Both ends count, so these ten steps hold the 11 readings expected below.
    sync(syncRequest(kFirst, kFirst + 10 * kStep));
    ASSERT_EQ(last().state, SyncState::finished);
    SQLite::Database db(telemetryPath(), SQLite::OPEN_READONLY, 5000);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 0);
    // The WAL mode is kept in the file itself, so this new connection reports what the library
    // set.
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
    // The App opens and reads it as its own.
    client::TelemetryRepository repository(paths);
    const auto rows = support::await(repository.queryTargetDisplacement(
        QStringLiteral("WY0001"), kLast, client::FilterMethod::none, 60000, 100, kFirst, QStringLiteral("T2")));
    repository.closeDeviceDatabase(QStringLiteral("WY0001"));
    EXPECT_EQ(rows.rows.size(), 11);
}

TEST_F(Sync, ADatabaseErrorInAPageFailsAndKeepsThePagesBefore)
{
    // The App made the file; a reading of the second page is refused by it.
    makeDatabase(QStringLiteral("WY0001"), {});
    {
        // The trigger needs the table, so the App's file is made first. The refused reading has
        // index 6000, inside the second page of 5000 to 9999. The connection closes with the
        // block, before the sync starts.
        SQLite::Database db(telemetryPath(), SQLite::OPEN_READWRITE, 5000);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON displacement WHEN NEW.ts = " +
                std::to_string(kFirst + 6000 * kStep) + " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    }
    sync(syncRequest());
    ASSERT_EQ(last().state, SyncState::failed);
    EXPECT_EQ(last().error, "database error: disk trouble");
    // 5000 and not 6000: the readings of the second page that came before the refused one are
    // rolled back with it.
    EXPECT_EQ(rowCount(), 5000);
    EXPECT_EQ(chains(), (std::vector<Chain>{{"T1", kFirst, kFirst + 4999 * kStep}}));
}

// What a file holds for its schema, by name.
std::vector<std::string> schemaOf(const QString& file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY, 5000);
    // The indexes SQLite makes for keys have no SQL text, hence the empty string for NULL.
    SQLite::Statement q(db, "SELECT type, name, tbl_name, IFNULL(sql, '') FROM sqlite_master ORDER BY name");
    std::vector<std::string> out;
    while (q.executeStep())
        out.push_back(q.getColumn(0).getString() + " " + q.getColumn(1).getString() + " " +
                      q.getColumn(2).getString() + ": " + q.getColumn(3).getString());
    return out;
}

TEST_F(Sync, TheLibraryMakesTheTelemetryFileAsTheAppDoes)
{
    sync(syncRequest(kFirst, kFirst + 10 * kStep));
    ASSERT_EQ(last().state, SyncState::finished);
    // A second device, so the App creates its own file and doesn't open the library's.
    const QString byApp = makeDatabase(QStringLiteral("WY0002"), {}) + QStringLiteral("/telemetry.db");
    const auto library = schemaOf(QString::fromStdString(telemetryPath()));
    // The CREATE texts are compared as well, so a difference in wording alone fails here.
    EXPECT_EQ(library, schemaOf(byApp));
    EXPECT_EQ(library.size(), 6u);  // two tables, their two keys, the two indexes
}

// Refusals before anything is asked or written.
struct RefusalCase {
    std::string name;
    // Each case alters either the request or the instrument before the sync starts.
    std::function<void(bindings::SyncRequest&, support::FakeInstrument&)> change;
    std::string error;  // %u: the base address, %p: the instrument's port, %d: the folder refused
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SyncRefusals : public Sync, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SyncRefusals, FailBeforeAnythingIsWritten)
{
    auto r = syncRequest();
    GetParam().change(r, instrument);
    sync(r);
    // A copy, as the test's parameter is constant.
    std::string error = GetParam().error;
    // Filled in after the change was made, so %u stands for the altered address.
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"%u", r.baseUrl}, {"%p", std::to_string(instrument.port())},
          {"%d", r.dbPath + " lies outside the databases folder"}}) {
        // The search begins at the front after each replacement, so a value must not contain its
        // own key, or this would never end. Other percent signs, as in WY%2F2, are left alone.
        for (auto at = error.find(key); at != std::string::npos; at = error.find(key))
            error.replace(at, key.size(), value);
    }
    // The refusal is the only post; no running one may come before it.
    ASSERT_EQ(syncPosts.size(), 1u);
    EXPECT_EQ(last().state, SyncState::failed);
    EXPECT_EQ(last().error, error);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(telemetryPath())));
    EXPECT_TRUE(history.requests().isEmpty());
}

// In the last case the path still ends in WY0001, so the folder's name would match and only its
// place is wrong. The instrument named WY/2 is reported as WY%2F2, the form its folder would have.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncRefusals,
    testing::Values(
        RefusalCase{"another_instrument",
                    [](bindings::SyncRequest&, support::FakeInstrument& i) { i.setDeviceId(QStringLiteral("WY/2")); },
                    "device id mismatch: expected WY0001, got WY%2F2"},
        RefusalCase{"unreachable",
                    [](bindings::SyncRequest& r, support::FakeInstrument&) { r.baseUrl = "http://127.0.0.1:1"; },
                    "http://127.0.0.1:1/api/attribute: Connection refused"},
        RefusalCase{"attribute_status",
                    [](bindings::SyncRequest&, support::FakeInstrument& i) {
                        i.onHttp("GET", QStringLiteral("/api/attribute"), support::FakeResponse::text("no", 503));
                    },
                    "attributes: HTTP status 503"},
        RefusalCase{"https", [](bindings::SyncRequest& r, support::FakeInstrument&) { r.baseUrl = "https://127.0.0.1:9"; },
                    "only http base addresses with a host and a port and nothing else are accepted: %u"},
        RefusalCase{"with_a_path",
                    [](bindings::SyncRequest& r, support::FakeInstrument&) { r.baseUrl += "/api"; },
                    "only http base addresses with a host and a port and nothing else are accepted: %u"},
        RefusalCase{"with_a_user",
                    [](bindings::SyncRequest& r, support::FakeInstrument&) { r.baseUrl = "http://me@127.0.0.1:9"; },
                    "only http base addresses with a host and a port and nothing else are accepted: %u"},
        RefusalCase{"without_a_port",
                    [](bindings::SyncRequest& r, support::FakeInstrument&) { r.baseUrl = "http://127.0.0.1"; },
                    "only http base addresses with a host and a port and nothing else are accepted: %u"},
        RefusalCase{"database_outside_the_root",
                    [](bindings::SyncRequest& r, support::FakeInstrument&) { r.dbPath += "/../../../WY0001"; },
                    "%d"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Sync, ASecondStartFailsAndTheRunningSyncGoesOn)
{
    // Six pages with this delay keep the first sync busy when the second start arrives.
    history.setDelayMs(100);
    send(SyncCommand(SyncCommandStart{syncRequest()}));
    send(SyncCommand(SyncCommandStart{syncRequest()}));
    // Two ends: the refusal of the second start and the end of the first sync.
    ASSERT_TRUE(waitForEnds(2, 60000));
    // The refusal is expected as the very first post, before any progress of the running sync.
    EXPECT_EQ(syncPosts.front().state, SyncState::failed);
    EXPECT_EQ(syncPosts.front().error, "a sync is already running");
    EXPECT_EQ(last().state, SyncState::finished);
    EXPECT_EQ(rowCount(), 2 * kPerTarget);
}

}  // namespace
}  // namespace native_test
