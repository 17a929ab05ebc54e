#pragma once

// One export: the rows of the listed targets, in the order given, each target's rows
// by time over the primary key, inside the closed range (an absent bound is open),
// written to a part file that becomes the target at the end. The count and the rows
// are read in one read transaction, so `total` is what gets written while a sync
// adds rows meanwhile. Work goes in batches so the worker can take commands between
// them.

#include "export_columns.h"
#include "job_roots.h"
#include "native_bridge/signals/export_request.h"
#include "part_file.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace wydata {

class ExportJob {
public:
    // Checks the paths, opens the database and the part file, counts the rows and
    // writes the header. Throws JobFailure.
    ExportJob(const bindings::ExportRequest& request, const JobRoots& roots);
    // Removes the part file unless the export finished.
    ~ExportJob();

    [[nodiscard]] std::int64_t total() const { return _total; }
    [[nodiscard]] std::int64_t done() const { return _done; }

    // Writes rows until `rows` more are written, `budget` has passed or all are
    // written; true once all are. Throws JobFailure.
    bool step(std::int64_t rows, std::chrono::milliseconds budget);

    // Completes the file and gives it its name. Throws JobFailure.
    void finish();

private:
    bool _nextTarget();
    bool _stepRow();

    bindings::ExportRequest _request;
    std::int64_t _start;
    std::int64_t _end;
    std::unique_ptr<SQLite::Database> _db;
    std::unique_ptr<PartFile> _part;
    ExportColumns _columns;
    std::unique_ptr<SheetWriter> _writer;
    struct Finalize {
        void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> _rows;  // the current target's
    std::size_t _target = 0;                   // the next target to open
    std::int64_t _total = 0;
    std::int64_t _done = 0;
};

}  // namespace wydata
