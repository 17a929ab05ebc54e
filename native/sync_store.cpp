/*
 * Opens or creates one instrument's telemetry database and records pages in it. The constructor
 * insists on the folder, the file and the two tables, while the journal mode and the indexes may
 * fail quietly. writePage() calls coverage() inside its own transaction on the same connection, so
 * the chain it extends is the one in the file at that moment. SQLite errors in the required steps
 * leave as JobFailure, the type a sync turns into its failed message.
 */
#include "sync_store.h"

#include "job_failure.h"
#include "native_bridge/telemetry_schema.h"
#include "telemetry_file.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace wydata {
namespace {

// Does not return, so functions with a result can end their catch block with it.
[[noreturn]] void databaseFailure(const SQLite::Exception& e)
{
    throw JobFailure(std::string("database error: ") + e.what());
}

}  // namespace

SyncStore::SyncStore(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw JobFailure("cannot create " + folder.string() + ": " + ec.message());
    const auto path = folder / kTelemetryFile;
    try {
        // A statement that meets another connection's lock waits up to 5 seconds before it fails.
        _db = std::make_unique<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                 kBusyTimeoutMs);
        try {
            _db->exec("PRAGMA journal_mode=WAL");
        } catch (const SQLite::Exception&) {
            // The App holds it in rollback mode just now: it switches on a later open.
        }
        namespace schema = bindings::telemetry_schema;
        // Both tables must exist before coverage() or writePage() prepares a statement that names
        // them, so a failure here ends the sync.
        _db->exec(schema::kCreateDisplacement);
        _db->exec(schema::kCreateSyncChain);
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    // They only speed the App's reads: a file the App holds just now gets them at the
    // App's next open.
    for (const auto& index : bindings::telemetry_schema::kIndexes) {
        // Each index has its own try, so one that fails does not keep the others from being made.
        try {
            _db->exec(index.statement);
        } catch (const SQLite::Exception&) {
        }
    }
}

std::vector<TimeRange> SyncStore::coverage(const std::string& targetId)
{
    std::vector<TimeRange> ranges;
    try {
        SQLite::Statement query(*_db, "SELECT start_ts, end_ts FROM sync_chain WHERE target_id = ? ORDER BY start_ts");
        query.bind(1, targetId);
        while (query.executeStep())
            ranges.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getInt64()});
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    return ranges;
}

std::vector<TimeRange> SyncStore::writePage(const std::string& targetId, const std::vector<HistoryRecord>& records,
                                            std::optional<TimeRange> covered)
{
    try {
        // Its destructor rolls back unless commit() was reached. Coverage stored without its
        // readings would make later syncs skip them for good.
        SQLite::Transaction transaction(*_db);
        // Values go in by position, so the binds below must follow the table's column order. Times
        // past the recorded coverage are fetched again by later syncs, hence the replacing of a
        // row with the same key.
        SQLite::Statement insert(*_db, "INSERT OR REPLACE INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& record : records) {
            insert.bind(1, record.targetId);
            insert.bind(2, record.ts);
            insert.bind(3, record.sigmaX);
            insert.bind(4, record.sigmaY);
            insert.bind(5, record.x);
            insert.bind(6, record.y);
            insert.bind(7, record.r);
            insert.bind(8, record.filtered ? 1 : 0);
            insert.bind(9, record.inserted ? 1 : 0);
            insert.exec();
            // A statement that has run must be reset before it takes new values.
            insert.reset();
        }
        std::vector<TimeRange> chain = coverage(targetId);
        if (covered) {
            chain = mergedWith(std::move(chain), *covered);
            // Merging can change or join existing ranges, so the target's rows are rewritten
            // whole; other targets keep theirs.
            SQLite::Statement clear(*_db, "DELETE FROM sync_chain WHERE target_id = ?");
            clear.bind(1, targetId);
            clear.exec();
            SQLite::Statement add(*_db, "INSERT INTO sync_chain (target_id, start_ts, end_ts) VALUES (?, ?, ?)");
            for (const auto& range : chain) {
                add.bind(1, targetId);
                add.bind(2, range.start);
                add.bind(3, range.end);
                add.exec();
                add.reset();
            }
        }
        transaction.commit();
        return chain;
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
}

}  // namespace wydata
