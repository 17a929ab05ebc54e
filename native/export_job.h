#pragma once

// One export: the rows of the listed targets, in the order given, each target's rows
// by time, inside the closed range (an absent bound is open), written to a part file
// that becomes the target at the end. A reader thread reads the rows ahead in one
// read transaction (for CSV, formatter threads make their text) while step() writes
// in slices of time, so the worker takes commands between them.
//
// The count runs meanwhile on a thread and a connection of its own, from a snapshot
// taken right after the rows' one, so `total` is what gets written even while a sync
// adds rows; should a sync's commit fall between the two snapshots, the count is off
// by its rows, and the total once finished is what was written.

#include "csv_chunks.h"
#include "export_columns.h"
#include "job_roots.h"
#include "native_bridge/signals/export_request.h"
#include "part_file.h"
#include "row_reader.h"
#include "xlsx_sheet_writer.h"

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace wydata {

class ExportJob {
public:
    // Checks the paths, opens the database, makes the part file, writes the header
    // and starts reading and counting. Throws JobFailure.
    ExportJob(const bindings::ExportRequest& request, const JobRoots& roots);
    // Stops the reading and the counting; removes the part file unless the export
    // finished.
    ~ExportJob();

    // The rows to write, once counted.
    [[nodiscard]] std::optional<std::int64_t> total() const;
    [[nodiscard]] std::int64_t done() const { return _done; }

    // Writes rows for about `budget`; true once all are written. Throws JobFailure,
    // for the counting's failure too.
    bool step(std::chrono::milliseconds budget);

    // Completes the file and gives it its name; total() is done() from now on.
    // Throws JobFailure.
    void finish();

private:
    bool _stepCsv(std::chrono::steady_clock::time_point until);
    bool _stepXlsx(std::chrono::steady_clock::time_point until);
    void _count(std::int64_t start, std::int64_t end);
    void _endCounting();

    // Declared in the order they may go: each part outlives what uses it.
    bindings::ExportRequest _request;
    ExportColumns _columns;
    std::unique_ptr<SQLite::Database> _db;  // the reader's
    std::unique_ptr<PartFile> _part;
    std::unique_ptr<XlsxSheetWriter> _xlsx;  // for XLSX only
    std::unique_ptr<RowReader> _reader;
    std::unique_ptr<CsvChunks> _csv;  // for CSV only
    RowReader::Batch _batch;
    std::size_t _at = 0;  // the next row of _batch to write
    CsvChunks::Chunk _chunk;
    std::int64_t _done = 0;

    std::unique_ptr<SQLite::Database> _counting;  // the count's, on its thread
    std::thread _countThread;
    std::atomic<bool> _stopCounting = false;
    mutable std::mutex _countMutex;
    std::optional<std::int64_t> _total;
    std::string _countError;
};

}  // namespace wydata
