/*
 * Reads rows from SQLite on a background thread and hands them over in batches. _read fills a
 * batch, _handOver queues it in _ready, and next takes it out and returns the caller's used batch
 * through _spare, so the same vectors circulate. One mutex guards the queues and flags, and one
 * condition variable serves both waits, for rows and for room. The thread runs from the
 * constructor until the destructor joins it, so the connection must outlive the object.
 */
#include "row_reader.h"

#include "job_failure.h"

#include <memory>

namespace wydata {
namespace {

constexpr const char* kRows =
    "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts";

struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

}  // namespace

RowReader::RowReader(sqlite3* db, std::vector<std::string> targetIds, std::int64_t start, std::int64_t end)
    : _db(db), _targetIds(std::move(targetIds)), _start(start), _end(end)
{
    // Started in the body, once the members are initialized, because the thread uses them at once.
    _thread = std::thread([this] { _run(); });
}

RowReader::~RowReader()
{
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
    _thread.join();
}

bool RowReader::next(Batch& batch, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(_mutex);
    if (batch.capacity() > 0) {
        batch.clear();
        _spare.push_back(std::move(batch));
        batch = Batch();
    }
    const bool ready = _changed.wait_until(lock, deadline, [this] {
        return !_ready.empty() || _finished || !_error.empty();
    });
    // Checked before the queue, so after a failure the batches still waiting in _ready are not
    // delivered.
    if (!_error.empty())
        throw JobFailure(_error);
    if (!ready)
        return false;
    if (!_ready.empty()) {
        batch = std::move(_ready.front());
        _ready.pop_front();
        lock.unlock();
        _changed.notify_all();
    }
    return true;
}

bool RowReader::_handOver(Batch& batch)
{
    std::unique_lock lock(_mutex);
    // At most 8 batches of 4096 rows, 32768 rows, wait in the queue. The destructor sets _stopped
    // to end this wait; otherwise its join would hang.
    _changed.wait(lock, [this] { return _stopped || _ready.size() < kBatchesAhead; });
    if (_stopped)
        return false;
    _ready.push_back(std::move(batch));
    if (_spare.empty()) {
        batch = Batch();
        batch.reserve(kBatchRows);
    } else {
        batch = std::move(_spare.back());
        _spare.pop_back();
    }
    lock.unlock();
    _changed.notify_all();
    return true;
}

void RowReader::_run()
{
    std::string error;
    try {
        // False means the destructor is stopping the thread, so no end needs to be announced.
        if (!_read(error))
            return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    {
        std::lock_guard lock(_mutex);
        _finished = true;
        _error = std::move(error);
    }
    _changed.notify_all();
}

bool RowReader::_read(std::string& error)
{
    Batch batch;
    batch.reserve(kBatchRows);
    for (std::uint32_t target = 0; target < _targetIds.size() && error.empty(); ++target) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(_db, kRows, -1, &raw, nullptr) != SQLITE_OK) {
            error = std::string("database error: ") + sqlite3_errmsg(_db);
            break;
        }
        const std::unique_ptr<sqlite3_stmt, Finalize> st(raw);
        const auto& id = _targetIds[target];
        // SQLITE_STATIC means SQLite keeps no copy of the text; _targetIds stays unchanged while
        // the statement lives.
        sqlite3_bind_text(raw, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        sqlite3_bind_int64(raw, 2, _start);
        sqlite3_bind_int64(raw, 3, _end);
        for (;;) {
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                error = std::string("database error: ") + sqlite3_errmsg(_db);
                break;
            }
            ReadRow& row = batch.emplace_back();
            row.target = target;
            row.values.ts = sqlite3_column_int64(raw, 0);
            // Column 0 is ts, so the values start at column 1, in the order of the SELECT.
            for (int c = 0; c < 5; ++c)
                row.values.values[c] = sqlite3_column_double(raw, c + 1);
            if (batch.size() == kBatchRows && !_handOver(batch))
                return false;
        }
    }
    // The last, partly filled batch goes out here: 5000 rows give batches of 4096 and 904. An
    // empty batch is not queued, as it would read as the end, and after an error the unfinished
    // batch is dropped.
    return !error.empty() || batch.empty() || _handOver(batch);
}

}  // namespace wydata
