#include "export_job.h"

#include "csv_sheet_writer.h"
#include "job_failure.h"
#include "telemetry_file.h"
#include "xlsx_sheet_writer.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <limits>

namespace wydata {
namespace {

constexpr const char* kCount = "SELECT COUNT(*) FROM displacement WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3";

[[noreturn]] void databaseFailure(const SQLite::Exception& e)
{
    throw JobFailure(std::string("database error: ") + e.what());
}

}  // namespace

ExportJob::ExportJob(const bindings::ExportRequest& request, const JobRoots& roots)
    : _request(request), _columns(request.fields)
{
    const std::int64_t start = request.startTime.value_or(std::numeric_limits<std::int64_t>::min());
    const std::int64_t end = request.endTime.value_or(std::numeric_limits<std::int64_t>::max());
    const auto folder = canonicalInside(roots.databases, request.dbPath, "databases folder");
    const auto target = canonicalInside(roots.documents, request.outputPath, "documents folder");
    _db = openTelemetry(folder);
    try {
        _db->exec("BEGIN");
        SQLite::Statement count(*_db, kCount);
        for (const auto& id : _request.targetIds) {
            count.bind(1, id);
            count.bind(2, start);
            count.bind(3, end);
            if (count.executeStep())
                _total += count.getColumn(0).getInt64();
            count.reset();
        }
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    _part = std::make_unique<PartFile>(target);
    if (request.format == bindings::ExportFormat::xlsx)
        _writer = std::make_unique<XlsxSheetWriter>(_part->path().string());
    else
        _writer = std::make_unique<CsvSheetWriter>(_part->descriptor(), _part->path().string());
    _writer->header(_columns);
    _reader = std::make_unique<RowReader>(_db->getHandle(), _request.targetIds, start, end);
}

ExportJob::~ExportJob()
{
    // The reader goes first: the connection is its own while it reads.
    _reader.reset();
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

bool ExportJob::step(std::chrono::milliseconds budget)
{
    const auto until = std::chrono::steady_clock::now() + budget;
    for (;;) {
        if (_at == _batch.size()) {
            if (!_reader->next(_batch, until))
                return false;
            _at = 0;
            if (_batch.empty())
                return true;
        }
        for (; _at < _batch.size(); ++_at) {
            const ReadRow& row = _batch[_at];
            _writer->row(_request.targetIds[row.target], row.values);
        }
        _done += static_cast<std::int64_t>(_batch.size());
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}

void ExportJob::finish()
{
    _reader.reset();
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
