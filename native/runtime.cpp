/*
 * Runs export and sync jobs on a loop and posts their progress to the App. exportCommand and
 * syncCommand decode a message and queue it; _onExport and _onSync then start or stop a job. An
 * export advances by queueing _exportStep again after each slice, a sync whenever a fetch result
 * arrives. At most one job of each kind exists at a time. Jobs and generation numbers are used by
 * the tasks on the loop, while the mutex guards the settings and the post function.
 */
#include "runtime.h"

#include "export_job.h"
#include "job_failure.h"
#include "part_file.h"
#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/signals/export_command.h"
#include "native_bridge/signals/export_progress.h"
#include "native_bridge/signals/sync_command.h"
#include "native_bridge/signals/sync_progress.h"
#include "sync_job.h"

#include <chrono>
#include <exception>

namespace wydata {
namespace {

// An export works in slices, so a stop waits for no more than one; progress goes
// out at most this often, however fast the rows go.
constexpr std::chrono::milliseconds kSliceTime{50};
constexpr std::chrono::milliseconds kProgressEvery{100};

using bindings::ExportProgress;
using bindings::ExportState;
using bindings::SyncProgress;
using bindings::SyncState;

ExportProgress exportFailed(std::string text)
{
    return ExportProgress{.state = ExportState::failed, .error = std::move(text)};
}

SyncProgress syncFailed(std::string text)
{
    return SyncProgress{.state = SyncState::failed, .error = std::move(text)};
}

std::string textOf(const std::exception_ptr& error)
{
    // The exception behind an exception_ptr can be reached only by rethrowing it; one not derived
    // from std::exception has no text to offer.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

Runtime& Runtime::instance()
{
    // Constructed on the first call, and only once even when several threads arrive together.
    static Runtime runtime;
    return runtime;
}

// Made before anything can run short of memory, so a lost command can still be told.
Runtime::Runtime()
    : _lostExport(bindings::compactSerialize(exportFailed("the library ran out of memory and lost the command"))),
      _lostSync(bindings::compactSerialize(syncFailed("the library ran out of memory and lost the command")))
{
}

Runtime::~Runtime()
{
    {
        std::lock_guard lock(_mutex);
        // Cleared first, so that later calls of _post send nothing while the runtime goes down.
        // The loop is stopped before the jobs are destroyed, because its tasks use them.
        _postTo = nullptr;
    }
    _loop.stop();
    _export.reset();
    _sync.reset();
}

void Runtime::setSyncTimeout(int ms)
{
    std::lock_guard lock(_mutex);
    // Zero or less restores the default. A new value counts from the next sync, since _onSync
    // reads it at the start.
    _syncTimeoutMs = ms > 0 ? ms : kDefaultSyncTimeoutMs;
}

void Runtime::setRoots(JobRoots roots)
{
    std::lock_guard lock(_mutex);
    _jobRoots = std::move(roots);
}

JobRoots Runtime::_roots()
{
    // Returns a copy, so a job can be built from the roots without holding the lock.
    std::lock_guard lock(_mutex);
    return _jobRoots;
}

void Runtime::prepare(WydataPost post, std::int64_t port)
{
    // Function and port change together under the lock, so _post never pairs an old one with a new
    // one. Until a function is set, messages are dropped.
    std::lock_guard lock(_mutex);
    _postTo = post;
    _port = port;
}

void Runtime::start()
{
    _loop.start();
    // What exports of an earlier run left, killed or crashed, would block their names.
    _loop.post([this] {
        // Read when the task runs: with no documents folder set by then nothing is removed, so
        // setRoots belongs before start.
        const std::string documents = _roots().documents;
        if (!documents.empty())
            removeStaleParts(documents);
    });
}

void Runtime::exportLost()
{
    // Sent directly, without the loop, from bytes the constructor serialized.
    _post("ExportProgress", _lostExport);
}

void Runtime::syncLost()
{
    _post("SyncProgress", _lostSync);
}

void Runtime::_post(const char* name, const std::vector<std::uint8_t>& message)
{
    WydataPost post = nullptr;
    std::int64_t port = 0;
    {
        // Copied under the lock but called outside it, so a post function that calls back into the
        // runtime does not deadlock.
        std::lock_guard lock(_mutex);
        post = _postTo;
        port = _port;
    }
    if (post)
        post(port, name, message.data(), message.size(), nullptr, 0);
}

void Runtime::_post(const ExportProgress& progress)
{
    _post("ExportProgress", bindings::compactSerialize(progress));
}

void Runtime::_post(const SyncProgress& progress)
{
    _post("SyncProgress", bindings::compactSerialize(progress));
}

void Runtime::exportCommand(std::span<const std::uint8_t> message)
{
    try {
        auto command = std::make_shared<bindings::ExportCommand>(bindings::compactDeserialize<bindings::ExportCommand>(message));
        _loop.post([this, command] { _onExport(*command); });
    } catch (...) {
        // The text is taken now, because the current exception is no longer available when the
        // task runs.
        _loop.post([this, text = textOf(std::current_exception())] { _post(exportFailed(text)); });
    }
}

void Runtime::syncCommand(std::span<const std::uint8_t> message)
{
    try {
        auto command = std::make_shared<bindings::SyncCommand>(bindings::compactDeserialize<bindings::SyncCommand>(message));
        _loop.post([this, command] { _onSync(*command); });
    } catch (...) {
        _loop.post([this, text = textOf(std::current_exception())] { _post(syncFailed(text)); });
    }
}

void Runtime::_onExport(const bindings::ExportCommand& command)
{
    if (std::holds_alternative<bindings::ExportCommandStop>(command.value)) {
        // A stop with no export running gets no answer.
        if (_export)
            _endExport(_exportProgress(ExportState::stopped));
        return;
    }
    if (_export) {
        _post(exportFailed("an export is already running"));
        return;
    }
    try {
        // If the constructor throws, _export stays empty and the next start is accepted.
        _export = std::make_unique<ExportJob>(std::get<bindings::ExportCommandStart>(command.value).request, _roots());
    } catch (...) {
        _post(exportFailed(textOf(std::current_exception())));
        return;
    }
    _exportPosted.reset();
    // The number ties each step to its export. If one runs as 5, its end makes the number 6 and
    // the next start 7, so a leftover step carrying 5 returns without touching the new job.
    _loop.post([this, generation = ++_exportGeneration] { _exportStep(generation); });
}

ExportProgress Runtime::_exportProgress(ExportState state) const
{
    // Before the count is in, what was written is all that is known.
    return ExportProgress{.state = state, .total = _export->total().value_or(_export->done()), .done = _export->done()};
}

void Runtime::_exportStep(std::uint64_t generation)
{
    if (!_export || generation != _exportGeneration)
        return;
    ExportJob& job = *_export;
    try {
        if (job.step(kSliceTime)) {
            // Inside the try, so a failure of finish is reported as a failed export too.
            job.finish();
            _endExport(_exportProgress(ExportState::finished));
            return;
        }
    } catch (...) {
        // Built while the job still exists, as the counts come from it and _endExport destroys it.
        auto failed = _exportProgress(ExportState::failed);
        failed.error = textOf(std::current_exception());
        _endExport(failed);
        return;
    }
    // The first progress goes once the rows are counted, the others when the count
    // of rows written moved and a while has passed.
    const auto now = std::chrono::steady_clock::now();
    // After a message at 0 ms, a step ending at 50 ms stays silent, and one ending at 100 ms
    // reports if done has changed.
    const bool moved = _exportPosted && job.done() != _exportPosted->done && now - _exportPostedAt >= kProgressEvery;
    if (job.total() && (!_exportPosted || moved)) {
        _exportPosted = _exportProgress(ExportState::running);
        _exportPostedAt = now;
        _post(*_exportPosted);
    }
    // Queueing the next slice instead of looping lets a stop or a sync result be handled in
    // between.
    _loop.post([this, generation] { _exportStep(generation); });
}

void Runtime::_endExport(const ExportProgress& last)
{
    // The part file goes before the App hears of the end.
    _export.reset();
    ++_exportGeneration;
    _post(last);
}

void Runtime::_onSync(const bindings::SyncCommand& command)
{
    if (std::holds_alternative<bindings::SyncCommandStop>(command.value)) {
        if (_sync)
            _endSync(_sync->progress(SyncState::stopped));
        return;
    }
    if (_sync) {
        _post(syncFailed("a sync is already running"));
        return;
    }
    int timeoutMs = 0;
    {
        std::lock_guard lock(_mutex);
        timeoutMs = _syncTimeoutMs;
    }
    // Drawn before the job is made, because the callback carries it to mark which sync a result
    // belongs to.
    const std::uint64_t generation = ++_syncGeneration;
    try {
        _sync = std::make_unique<SyncJob>(
            std::get<bindings::SyncCommandStart>(command.value).request, _roots(), timeoutMs,
            [this, generation](FetchResult result) {
                auto shared = std::make_shared<FetchResult>(std::move(result));
                // The result is only passed on here. Handling it inside the callback could let
                // _endSync destroy the job that is still calling.
                _loop.post([this, generation, shared] { _syncFetched(generation, std::move(*shared)); });
            });
        _sync->begin();
    } catch (...) {
        // When begin throws, the job is already in _sync; left there, it would make every later
        // start fail as already running.
        _sync.reset();
        _post(syncFailed(textOf(std::current_exception())));
    }
}

void Runtime::_syncFetched(std::uint64_t generation, FetchResult result)
{
    // A result queued before its sync was stopped or replaced is dropped here.
    if (!_sync || generation != _syncGeneration)
        return;
    // The returned state decides what follows: running keeps the job for further results, any
    // other state ends it with this progress as the last message.
    const SyncProgress progress = _sync->onFetched(std::move(result));
    if (progress.state == SyncState::running)
        _post(progress);
    else
        _endSync(progress);
}

void Runtime::_endSync(const SyncProgress& last)
{
    // The request in flight is aborted and its thread joined before the App hears.
    _sync.reset();
    // Makes results still queued from this sync outdated, even once another sync has started.
    ++_syncGeneration;
    _post(last);
}

}  // namespace wydata
