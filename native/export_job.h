#pragma once

// One export: the rows of the listed targets, in the order given, each target's rows
// by time, inside the closed range (an absent bound is open), written to a part file
// that becomes the target at the end. The count and the rows are read in one read
// transaction, so `total` is what gets written while a sync adds rows meanwhile.
// A reader thread reads ahead while step() formats, in slices of time so the worker
// takes commands between them.

#include "export_columns.h"
#include "job_roots.h"
#include "native_bridge/signals/export_request.h"
#include "part_file.h"
#include "row_reader.h"

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace wydata {

class ExportJob {
public:
    // Checks the paths, opens the database, counts the rows, makes the part file,
    // writes the header and starts reading. Throws JobFailure.
    ExportJob(const bindings::ExportRequest& request, const JobRoots& roots);
    // Stops the reading; removes the part file unless the export finished.
    ~ExportJob();

    [[nodiscard]] std::int64_t total() const { return _total; }
    [[nodiscard]] std::int64_t done() const { return _done; }

    // Writes rows for about `budget`; true once all are written. Throws JobFailure.
    bool step(std::chrono::milliseconds budget);

    // Completes the file and gives it its name. Throws JobFailure.
    void finish();

private:
    bindings::ExportRequest _request;
    std::unique_ptr<SQLite::Database> _db;
    std::unique_ptr<PartFile> _part;
    ExportColumns _columns;
    std::unique_ptr<SheetWriter> _writer;
    std::unique_ptr<RowReader> _reader;
    RowReader::Batch _batch;
    std::size_t _at = 0;  // the next row of _batch to write
    std::int64_t _total = 0;
    std::int64_t _done = 0;
};

}  // namespace wydata
