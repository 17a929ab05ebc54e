#pragma once

// The CSV text of an export's rows, made from the reader's batches by a few threads
// at once and handed out in the rows' order: formatting numbers costs about as much
// as reading them, so one formatter alone would hold the export back. A bounded
// number of chunks wait ahead of the writer.

#include "csv_rows.h"
#include "row_reader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wydata {

class CsvChunks {
public:
    static constexpr int kThreads = 2;
    static constexpr std::uint64_t kChunksAhead = 8;

    struct Chunk {
        std::string text;
        std::size_t rows = 0;
    };

    // Starts formatting at once; `reader` must outlive it.
    CsvChunks(RowReader& reader, const ExportColumns& columns, const std::vector<std::string>& targetIds);
    // Stops the formatting and waits for its threads.
    ~CsvChunks();
    CsvChunks(const CsvChunks&) = delete;
    CsvChunks& operator=(const CsvChunks&) = delete;

    // Puts the next chunk into `chunk`, whose room is reused; false when none came by
    // `deadline`. A chunk of no rows is the end. Throws JobFailure when reading failed.
    bool next(Chunk& chunk, std::chrono::steady_clock::time_point deadline);

private:
    void _run(const ExportColumns& columns, const std::vector<std::string>& targetIds);
    // The next batch and its number, in the reader's order; false once stopped.
    bool _take(RowReader::Batch& batch, std::uint64_t& number);

    RowReader& _reader;
    std::mutex _takeMutex;  // one thread takes from the reader at a time

    std::mutex _mutex;
    std::condition_variable _changed;
    std::uint64_t _taken = 0;     // batches taken from the reader
    std::uint64_t _handedOut = 0;  // chunks given to the writer
    std::map<std::uint64_t, Chunk> _made;
    std::vector<std::string> _spare;  // handed-back texts, for their room
    std::uint64_t _end = UINT64_MAX;  // the number of the end, once met
    std::string _error;
    bool _stopped = false;
    std::vector<std::thread> _threads;
};

}  // namespace wydata
