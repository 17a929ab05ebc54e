#include "telemetry_file.h"

#include "job_failure.h"

#include <SQLiteCpp/Exception.h>

namespace wydata {

std::unique_ptr<SQLite::Database> openTelemetry(const std::filesystem::path& folder)
{
    const auto path = folder / kTelemetryFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw JobFailure("no telemetry database at " + path.string());
    try {
        auto db = std::make_unique<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        try {
            db->exec("PRAGMA journal_mode=WAL");
        } catch (const SQLite::Exception&) {
            // Another connection holds the file in rollback mode: it switches on a later open.
        }
        return db;
    } catch (const SQLite::Exception& e) {
        throw JobFailure("cannot open " + path.string() + ": " + e.what());
    }
}

}  // namespace wydata
