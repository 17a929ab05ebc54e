/*
 * Drives a sync as a chain of single requests: begin() asks for the id, then each onFetched()
 * takes one result, stores it and starts the next request before returning the progress to post.
 * The request thread gets the history client and copies of the callback and query, nothing else of
 * the job, so cursor, gaps and counters need no lock. The store is opened only once the id
 * matches, so a mismatch creates no folder or database. Pages already committed outlive a failure,
 * and the next sync reads their coverage.
 */
#include "sync_job.h"

#include "job_failure.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace wydata {
namespace {

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string textOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

SyncJob::SyncJob(const bindings::SyncRequest& request, const JobRoots& roots, int timeoutMs, Deliver deliver)
    : _request(request), _deliver(std::move(deliver))
{
    _history = std::make_unique<InstrumentHistory>(request.baseUrl, timeoutMs);
    _folder = canonicalInside(roots.databases, request.dbPath, "databases folder");
    // The folder the readings land in names the instrument they must come from.
    _expectedId = _folder.filename().string();
    // One reading of the clock serves both ends. With now at 1,000,000 and no endTime, _hi is
    // 1,000,000 and _coverEnd 700,000: the last 300,000 ms are fetched and written but not marked
    // covered, so the next sync asks for them again.
    const std::int64_t now = nowMs();
    _lo = request.startTime.value_or(0);
    _hi = request.endTime.value_or(now);
    _coverEnd = now - kLateMs;
}

SyncJob::~SyncJob()
{
    // Abort first, or the join could last as long as the request. The join must come before the
    // members go, since the thread uses the client through a plain pointer.
    if (_history)
        _history->abort();
    if (_inFlight.joinable())
        _inFlight.join();
}

void SyncJob::_fetch(std::function<FetchResult(InstrumentHistory&)> call)
{
    // Assigning to a thread that is still joinable would end the process. The old one has already
    // handed over its result, so the wait is short.
    if (_inFlight.joinable())
        _inFlight.join();
    _inFlight = std::thread([history = _history.get(), deliver = _deliver, call = std::move(call)] {
        FetchResult result;
        try {
            result = call(*history);
        } catch (const HttpAborted&) {
            return;  // the job is going, nobody waits for it
        } catch (...) {
            result.error = std::current_exception();
        }
        deliver(std::move(result));
    });
}

void SyncJob::begin()
{
    _fetch([](InstrumentHistory& history) { FetchResult result;
        result.deviceId = history.deviceId();
        return result; });
}

bindings::SyncProgress SyncJob::progress(bindings::SyncState state) const
{
    bindings::SyncProgress p;
    p.state = state;
    p.firstCount = _written;
    p.secondCount = _skipped;
    const auto targets = _request.targetIds.size();
    if (state == bindings::SyncState::finished || targets == 0) {
        p.percent = state == bindings::SyncState::finished ? 100 : 0;
    } else {
        // Targets weigh the same: with 4 targets, the second open and half covered, the result is
        // (1 + 0.5) / 4, or 37.5 percent. The range is cut at _coverEnd because onFetched() marks
        // nothing later, which would keep the fraction below 1.
        const double current = _target < targets && _targetOpened ? coveredFraction(_chain, _lo, std::min(_hi, _coverEnd)) : 0;
        p.percent = std::clamp(100.0 * (static_cast<double>(std::min(_target, targets)) + current) /
                                   static_cast<double>(targets),
                               0.0, 100.0);
    }
    if (_target < targets)
        p.currentTarget = _request.targetIds[_target];
    return p;
}

bindings::SyncProgress SyncJob::_failed(const std::string& text) const
{
    auto p = progress(bindings::SyncState::failed);
    p.error = text;
    return p;
}

bool SyncJob::_requestNext()
{
    // _targetOpened keeps the first pass on target 0; later passes move on. Targets without gaps
    // are passed over with no request, and at the end _target equals the number of targets.
    while (_gaps.empty()) {
        if (_targetOpened)
            ++_target;
        _targetOpened = true;
        if (_target >= _request.targetIds.size())
            return false;
        _chain = _store->coverage(_request.targetIds[_target]);
        _gaps = gapsIn(_chain, _lo, _hi);
        _after.reset();
    }
    HistoryQuery query{.targetId = _request.targetIds[_target],
                       .startTs = _gaps.front().start,
                       .endTs = _gaps.front().end,
                       .afterTs = _after,
                       .limit = kPageLimit};
    _fetch([query](InstrumentHistory& history) { FetchResult result;
        result.page = history.page(query);
        return result; });
    return true;
}

bindings::SyncProgress SyncJob::onFetched(FetchResult result)
{
    if (result.error)
        return _failed(textOf(result.error));
    try {
        if (result.deviceId) {
            const std::string got = safeSegment(*result.deviceId).value_or(*result.deviceId);
            if (got != _expectedId)
                return _failed("device id mismatch: expected " + _expectedId + ", got " + got);
            _store = std::make_unique<SyncStore>(_folder);
            if (!_requestNext())
                return progress(bindings::SyncState::finished);
            return progress(bindings::SyncState::running);
        }
        const HistoryPage& page = *result.page;
        const std::string& target = _request.targetIds[_target];
        const TimeRange gap = _gaps.front();
        std::vector<HistoryRecord> valid;
        valid.reserve(page.records.size());
        for (const auto& record : page.records) {
            // Both ends count, the cursor does not: in the gap 100 to 200 with the cursor at 150,
            // 150 is refused as a repeat while 151 and 200 pass.
            const bool inside = record.ts >= gap.start && record.ts <= gap.end && (!_after || record.ts > *_after);
            if (record.targetId == target && inside)
                valid.push_back(record);
        }
        _skipped += page.malformed + static_cast<std::int64_t>(page.records.size() - valid.size());
        // The cursor is the latest time received inside the gap, so a stray record
        // cannot skip readings.
        std::optional<std::int64_t> lastTs;
        for (const auto& [id, ts] : page.times) {
            if (id == target && ts >= gap.start && ts <= gap.end && (!_after || ts > *_after))
                lastTs = lastTs ? std::max(*lastTs, ts) : ts;
        }
        // "More to come" with nothing new inside the gap would leave the rest of the
        // gap unread for good once marked covered, so it fails the sync instead.
        if (page.hasMore && !lastTs) {
            return _failed("getDisplacementHistory: no progress for " + target +
                           ": more readings announced, but none came " +
                           (_after ? "after " + std::to_string(*_after) : "from " + std::to_string(gap.start)));
        }
        // The check above guarantees lastTs when hasMore holds. In the gap 100 to 200, a page
        // reaching 150 with more to come covers 100 to 150 and moves the cursor there; a last page
        // covers up to 200, however early its readings end.
        const bool more = page.hasMore && *lastTs < gap.end;
        TimeRange covered{gap.start, more ? *lastTs : gap.end};
        // For a gap that starts after _coverEnd this puts the end before the start; the readings
        // are still written, but without coverage.
        covered.end = std::min(covered.end, _coverEnd);
        _chain = _store->writePage(target, valid,
                                   covered.end >= covered.start ? std::optional<TimeRange>(covered) : std::nullopt);
        _written += static_cast<std::int64_t>(valid.size());
        if (more) {
            _after = lastTs;
        } else {
            _gaps.erase(_gaps.begin());
            _after.reset();
        }
        if (!_requestNext())
            return progress(bindings::SyncState::finished);
        return progress(bindings::SyncState::running);
    } catch (const JobFailure& e) {
        return _failed(e.what());
    }
}

}  // namespace wydata
