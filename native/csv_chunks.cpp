/*
 * Formats reader batches on several threads and gives the texts back in reading order. Each thread
 * takes a numbered batch through _take(), formats it without holding a lock and files it in _made
 * under its number; next() waits for the number that is due. _mutex guards the shared state and
 * _changed announces its changes. Used texts return through _spare.
 */
#include "csv_chunks.h"

#include "job_failure.h"

#include <algorithm>

namespace wydata {
namespace {

// How long a formatter waits on the reader before it looks for a stop again.
constexpr std::chrono::milliseconds kTakeWait{20};

}  // namespace

CsvChunks::CsvChunks(RowReader& reader, const ExportColumns& columns, const std::vector<std::string>& targetIds)
    : _reader(reader)
{
    // The threads capture both arguments by reference, so these must stay alive until each thread
    // has built its CsvRows, which keeps its own copies.
    for (int i = 0; i < kThreads; ++i)
        _threads.emplace_back([this, &columns, &targetIds] { _run(columns, targetIds); });
}

CsvChunks::~CsvChunks()
{
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
    for (auto& thread : _threads)
        thread.join();
}

bool CsvChunks::_take(RowReader::Batch& batch, std::uint64_t& number)
{
    // Held across both the read and the numbering, so numbers follow the reader's order. It is
    // always locked before _mutex, never after.
    std::lock_guard take(_takeMutex);
    {
        std::unique_lock lock(_mutex);
        // With 3 chunks handed out and 11 taken, the difference is 8 and the thread waits until
        // next() hands out another.
        _changed.wait(lock, [this] { return _stopped || _taken - _handedOut < kChunksAhead; });
        if (_stopped)
            return false;
    }
    while (!_reader.next(batch, std::chrono::steady_clock::now() + kTakeWait)) {
        std::lock_guard lock(_mutex);
        if (_stopped)
            return false;
    }
    std::lock_guard lock(_mutex);
    number = _taken++;
    return true;
}

void CsvChunks::_run(const ExportColumns& columns, const std::vector<std::string>& targetIds)
{
    CsvRows format(columns, targetIds);
    RowReader::Batch batch;
    for (;;) {
        std::uint64_t number = 0;
        Chunk chunk;
        {
            std::lock_guard lock(_mutex);
            if (!_spare.empty()) {
                chunk.text = std::move(_spare.back());
                _spare.pop_back();
            }
        }
        try {
            if (!_take(batch, number))
                return;
            if (batch.empty()) {
                std::lock_guard lock(_mutex);
                // More than one thread may meet an empty batch; the lowest number marks the end.
                _end = std::min(_end, number);
                _changed.notify_all();
                return;
            }
            chunk.rows = batch.size();
            format.append(chunk.text, batch);
        } catch (const std::exception& e) {
            std::lock_guard lock(_mutex);
            if (_error.empty())
                _error = e.what();
            _changed.notify_all();
            return;
        }
        std::lock_guard lock(_mutex);
        _made.emplace(number, std::move(chunk));
        _changed.notify_all();
    }
}

bool CsvChunks::next(Chunk& chunk, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(_mutex);
    if (chunk.text.capacity() > 0) {
        chunk.text.clear();
        _spare.push_back(std::move(chunk.text));
        chunk = Chunk();
    }
    const bool ready = _changed.wait_until(lock, deadline, [this] {
        return !_error.empty() || _made.contains(_handedOut) || _handedOut >= _end;
    });
    // A failure goes ahead of chunks that are already made, so those are not handed out any more.
    if (!_error.empty())
        throw JobFailure(_error);
    if (!ready)
        return false;
    const auto found = _made.find(_handedOut);
    // Ready without a chunk means the end was reached. _handedOut stays as it is, so a further
    // call reports the end again.
    if (found == _made.end()) {
        chunk = Chunk();
        return true;
    }
    chunk = std::move(found->second);
    _made.erase(found);
    ++_handedOut;
    lock.unlock();
    // A thread in _take() may be waiting for the room this chunk has just freed.
    _changed.notify_all();
    return true;
}

}  // namespace wydata
