#pragma once

// One sync: the instrument's readings of the listed targets copied into its
// telemetry database. First the instrument's id is checked against the database
// folder, so another instrument at that address never fills this one's file; then,
// per target in order, each gap of [lo, hi] that "sync_chain" does not cover is paged
// in ascending time, one transaction per page. Coverage stops 5 minutes before now,
// so readings that arrive late come next time.
//
// Requests run on a thread of the job's own, one at a time, so the worker takes
// commands meanwhile; each result comes back through `deliver`, which queues it for
// the worker. The job's methods run on the worker.

#include "coverage.h"
#include "instrument_history.h"
#include "job_roots.h"
#include "native_bridge/signals/sync_progress.h"
#include "native_bridge/signals/sync_request.h"
#include "sync_store.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace wydata {

// What a request gave: an id, a page, or its failure.
struct FetchResult {
    std::optional<std::string> deviceId;
    std::optional<HistoryPage> page;
    std::exception_ptr error;
};

class SyncJob {
public:
    static constexpr int kPageLimit = 5000;
    static constexpr std::int64_t kLateMs = 5 * 60 * 1000;

    using Deliver = std::function<void(FetchResult)>;

    // Checks the request; nothing is asked or written yet. Throws JobFailure.
    SyncJob(const bindings::SyncRequest& request, const JobRoots& roots, int timeoutMs, Deliver deliver);
    // Aborts the request in flight and waits for its thread.
    ~SyncJob();

    // Asks for the instrument's id.
    void begin();

    // The next message: running, or the last one (finished or failed).
    [[nodiscard]] bindings::SyncProgress onFetched(FetchResult result);

    // The counts as they stand, in the given state.
    [[nodiscard]] bindings::SyncProgress progress(bindings::SyncState state) const;

private:
    void _fetch(std::function<FetchResult(InstrumentHistory&)> call);
    // Asks for the next page, moving on to the next gap or target; false when all is done.
    bool _requestNext();
    [[nodiscard]] bindings::SyncProgress _failed(const std::string& text) const;

    bindings::SyncRequest _request;
    std::filesystem::path _folder;
    std::string _expectedId;  // the database folder's name
    std::int64_t _lo;
    std::int64_t _hi;
    std::int64_t _coverEnd;  // coverage is recorded up to here
    Deliver _deliver;
    std::unique_ptr<InstrumentHistory> _history;
    std::thread _inFlight;
    std::unique_ptr<SyncStore> _store;

    std::size_t _target = 0;  // the target being synchronised
    bool _targetOpened = false;
    std::vector<TimeRange> _chain;  // its coverage
    std::vector<TimeRange> _gaps;   // its gaps still to fetch, in order
    std::optional<std::int64_t> _after;  // the cursor within the first gap
    std::int64_t _written = 0;
    std::int64_t _skipped = 0;
};

}  // namespace wydata
