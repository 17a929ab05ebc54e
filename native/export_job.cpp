#include "export_job.h"

#include "csv_sheet_writer.h"
#include "job_failure.h"
#include "telemetry_file.h"
#include "xlsx_sheet_writer.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>
#include <unistd.h>

#include <limits>

namespace wydata {
namespace {

constexpr const char* kCount = "SELECT COUNT(*) FROM displacement WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3";
constexpr const char* kRows =
    "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts";

[[noreturn]] void databaseFailure(const SQLite::Exception& e)
{
    throw JobFailure(std::string("database error: ") + e.what());
}

}  // namespace

ExportJob::ExportJob(const bindings::ExportRequest& request, const JobRoots& roots)
    : _request(request),
      _start(request.startTime.value_or(std::numeric_limits<std::int64_t>::min())),
      _end(request.endTime.value_or(std::numeric_limits<std::int64_t>::max())),
      _columns(request.fields)
{
    const auto folder = canonicalInside(roots.databases, request.dbPath, "databases folder");
    const auto target = canonicalInside(roots.documents, request.outputPath, "documents folder");
    _db = openTelemetry(folder);
    try {
        _db->exec("BEGIN");
        SQLite::Statement count(*_db, kCount);
        for (const auto& id : _request.targetIds) {
            count.bind(1, id);
            count.bind(2, _start);
            count.bind(3, _end);
            if (count.executeStep())
                _total += count.getColumn(0).getInt64();
            count.reset();
        }
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    _part = std::make_unique<PartFile>(target);
    if (request.format == bindings::ExportFormat::xlsx) {
        ::close(_part->takeDescriptor());
        _writer = std::make_unique<XlsxSheetWriter>(_part->path().string());
    } else {
        _writer = std::make_unique<CsvSheetWriter>(_part->takeDescriptor(), _part->path().string());
    }
    _writer->header(_columns);
}

ExportJob::~ExportJob()
{
    _rows.reset();
    if (_db) {
        try {
            if (!sqlite3_get_autocommit(_db->getHandle()))
                _db->exec("ROLLBACK");
        } catch (...) {
        }
    }
    // The writer goes before the part file it writes.
    _writer.reset();
}

bool ExportJob::_nextTarget()
{
    _rows.reset();
    if (_target >= _request.targetIds.size())
        return false;
    sqlite3* db = _db->getHandle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kRows, -1, &st, nullptr) != SQLITE_OK)
        throw JobFailure(std::string("database error: ") + sqlite3_errmsg(db));
    _rows.reset(st);
    const auto& id = _request.targetIds[_target];
    sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, _start);
    sqlite3_bind_int64(st, 3, _end);
    ++_target;
    return true;
}

bool ExportJob::step(std::int64_t rows, std::chrono::milliseconds budget)
{
    const auto until = std::chrono::steady_clock::now() + budget;
    try {
        for (std::int64_t n = 0; n < rows; ++n) {
            while (!_rows || !_stepRow()) {
                if (!_nextTarget())
                    return true;
            }
            sqlite3_stmt* st = _rows.get();
            DisplacementValues row;
            row.ts = sqlite3_column_int64(st, 0);
            for (int c = 0; c < 5; ++c)
                row.values[c] = sqlite3_column_double(st, c + 1);
            _writer->row(_request.targetIds[_target - 1], row);
            ++_done;
            if ((n & 63) == 63 && std::chrono::steady_clock::now() >= until)
                break;
        }
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    return false;
}

bool ExportJob::_stepRow()
{
    const int rc = sqlite3_step(_rows.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw JobFailure(std::string("database error: ") + sqlite3_errmsg(_db->getHandle()));
    return false;
}

void ExportJob::finish()
{
    _rows.reset();
    try {
        _db->exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    _writer->close();
    _writer.reset();
    _part->commit();
}

}  // namespace wydata
