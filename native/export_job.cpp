/*
 * Runs one export from the database to a finished file. The constructor fixes two read snapshots,
 * writes the header and starts the counting thread; step() is then called until it returns true,
 * and finish() ends the read transaction and commits the part file. The counting thread shares
 * only _total and _countError with the caller, both under _countMutex, and the atomic
 * _stopCounting. A failed count is kept as text and thrown later on the caller's thread, by step()
 * or finish().
 */
#include "export_job.h"

#include "csv_rows.h"
#include "job_failure.h"
#include "telemetry_file.h"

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

// Opens a read transaction on `db` and takes its snapshot with a first read.
void beginReading(SQLite::Database& db)
{
    // A plain BEGIN is deferred in SQLite and takes no snapshot until the first read, hence the
    // SELECT below, which does its work even on an empty table.
    db.exec("BEGIN");
    SQLite::Statement first(db, "SELECT 1 FROM displacement LIMIT 1");
    (void)first.executeStep();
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
    _counting = openTelemetry(folder);
    try {
        // The two snapshots are taken back to back, before any slower work, to keep the gap in
        // which another commit could fall between them small.
        beginReading(*_db);
        beginReading(*_counting);
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    _part = std::make_unique<PartFile>(target);
    if (request.format == bindings::ExportFormat::xlsx) {
        _xlsx = std::make_unique<XlsxSheetWriter>(_part->path().string());
        _xlsx->header(_columns);
    } else {
        _part->append(CsvRows::header(_columns));
    }
    _reader = std::make_unique<RowReader>(_db->getHandle(), _request.targetIds, start, end);
    if (!_xlsx)
        _csv = std::make_unique<CsvChunks>(*_reader, _columns, _request.targetIds);
    // Started last, since a constructor that throws runs no destructor body, and destroying a
    // thread that is still joinable ends the process.
    _countThread = std::thread([this, start, end] { _count(start, end); });
}

void ExportJob::_count(std::int64_t start, std::int64_t end)
{
    std::int64_t total = 0;
    std::string error;
    try {
        SQLite::Statement count(*_counting, kCount);
        for (const auto& id : _request.targetIds) {
            // Looked at between targets; a query already running is ended by the interrupt in
            // _endCounting() instead.
            if (_stopCounting)
                return;
            count.bind(1, id);
            count.bind(2, start);
            count.bind(3, end);
            if (count.executeStep())
                total += count.getColumn(0).getInt64();
            // A statement must be reset before it can be bound again for the next target.
            count.reset();
        }
    } catch (const std::exception& e) {
        error = std::string("database error: ") + e.what();
    }
    std::lock_guard lock(_countMutex);
    if (error.empty())
        _total = total;
    else
        _countError = std::move(error);
}

void ExportJob::_endCounting()
{
    if (!_countThread.joinable())
        return;
    // The flag goes up before the interrupt, because an interrupt ends only statements that are
    // running and would not keep the next target's query from starting.
    _stopCounting = true;
    sqlite3_interrupt(_counting->getHandle());
    _countThread.join();
    _counting.reset();
}

std::optional<std::int64_t> ExportJob::total() const
{
    std::lock_guard lock(_countMutex);
    return _total;
}

ExportJob::~ExportJob()
{
    // The threads go first: each connection is its thread's while it works.
    _endCounting();
    _csv.reset();
    _reader.reset();
    if (_db) {
        try {
            // Autocommit is off only while a transaction is open, so nothing is rolled back after
            // finish() has committed.
            if (!sqlite3_get_autocommit(_db->getHandle()))
                _db->exec("ROLLBACK");
        } catch (...) {
        }
    }
    // The writer goes before the part file it writes.
    _xlsx.reset();
}

bool ExportJob::step(std::chrono::milliseconds budget)
{
    {
        std::lock_guard lock(_countMutex);
        if (!_countError.empty())
            throw JobFailure(_countError);
    }
    const auto until = std::chrono::steady_clock::now() + budget;
    return _xlsx ? _stepXlsx(until) : _stepCsv(until);
}

bool ExportJob::_stepCsv(std::chrono::steady_clock::time_point until)
{
    for (;;) {
        if (!_csv->next(_chunk, until))
            return false;
        // A chunk without rows marks the end of the export, while false from next() only ends this
        // slice.
        if (_chunk.rows == 0)
            return true;
        _part->append(_chunk.text);
        _done += static_cast<std::int64_t>(_chunk.rows);
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}

bool ExportJob::_stepXlsx(std::chrono::steady_clock::time_point until)
{
    for (;;) {
        // Both are 0 at first, so the first call reads a batch; later a batch is fetched only once
        // the last one is fully written.
        if (_at == _batch.size()) {
            if (!_reader->next(_batch, until))
                return false;
            _at = 0;
            if (_batch.empty())
                return true;
        }
        for (; _at < _batch.size(); ++_at) {
            const ReadRow& row = _batch[_at];
            _xlsx->row(_request.targetIds[row.target], row.values);
        }
        _done += static_cast<std::int64_t>(_batch.size());
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}

void ExportJob::finish()
{
    // Waits for the count to run to its end rather than stopping it, so a late counting failure
    // still fails the export.
    if (_countThread.joinable())
        _countThread.join();
    _counting.reset();
    {
        std::lock_guard lock(_countMutex);
        if (!_countError.empty())
            throw JobFailure(_countError);
    }
    _csv.reset();
    _reader.reset();
    try {
        _db->exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        databaseFailure(e);
    }
    if (_xlsx) {
        _xlsx->close();
        _xlsx.reset();
    }
    _part->commit();
    std::lock_guard lock(_countMutex);
    _total = _done;
}

}  // namespace wydata
