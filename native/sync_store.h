#pragma once

// The instrument's "telemetry.db" as a sync writes it: the folder and the file made
// when missing, the App's tables and indexes created when missing by the statements
// the App runs (the schema version is the App's to set), WAL and a busy timeout so the
// App's history reads go on meanwhile. Each page is one transaction: its readings and
// the time range they cover, merged into the target's "sync_chain" rows.

#include "coverage.h"
#include "instrument_history.h"

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wydata {

class SyncStore {
public:
    // Throws JobFailure.
    explicit SyncStore(const std::filesystem::path& folder);

    [[nodiscard]] std::vector<TimeRange> coverage(const std::string& targetId);

    // Writes `records` (INSERT OR REPLACE) and merges `covered` into the target's
    // chain, all or nothing; returns the chain as it is now. Throws JobFailure.
    std::vector<TimeRange> writePage(const std::string& targetId, const std::vector<HistoryRecord>& records,
                                     std::optional<TimeRange> covered);

private:
    std::unique_ptr<SQLite::Database> _db;
};

}  // namespace wydata
