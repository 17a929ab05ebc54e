#pragma once

// The rows of one export, read ahead on a thread of their own in batches, so that
// reading from SQLite and formatting the file overlap: the reader fills a few
// batches ahead while the export's writer formats the one it holds. Targets go in
// the order given, each target's rows by time over the primary key, inside the
// closed range. The connection is the reader's alone while it lives; the read
// transaction around it is the caller's.

#include "export_columns.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wydata {

class RowReader {
public:
    using Batch = std::vector<ReadRow>;
    static constexpr std::size_t kBatchRows = 4096;
    static constexpr std::size_t kBatchesAhead = 8;

    // Starts reading at once.
    RowReader(sqlite3* db, std::vector<std::string> targetIds, std::int64_t start, std::int64_t end);
    // Stops the reading and waits for its thread.
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Puts the next batch into `batch` (whose room is reused); false when none came
    // by `deadline`. An empty batch is the end. Throws JobFailure when reading failed.
    bool next(Batch& batch, std::chrono::steady_clock::time_point deadline);

private:
    void _run();
    // Reads every row, or up to a failure put in `error`; false once stopped.
    bool _read(std::string& error);
    // Hands a filled batch over, waiting for room; false once stopped.
    bool _handOver(Batch& batch);

    sqlite3* _db;
    std::vector<std::string> _targetIds;
    std::int64_t _start;
    std::int64_t _end;

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Batch> _ready;
    std::vector<Batch> _spare;  // emptied batches, for their room
    bool _finished = false;
    bool _stopped = false;
    std::string _error;  // set when reading failed
    std::thread _thread;
};

}  // namespace wydata
