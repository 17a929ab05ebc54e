#pragma once

// The library's state for the run: where replies go, the roots jobs may touch, the
// worker thread and the jobs on it. Commands are decoded on the caller's thread and
// queued; everything else runs on the worker, every reply included, so replies keep
// the order of the commands (a job's reading and requests go on threads of its own,
// which only hand their results over). One export and one sync run at a time; a stop
// while nothing runs posts nothing, since a late `stopped` would reach the next
// dialog. At start the stale part files of the documents folder go.

#include "job_roots.h"
#include "native_bridge/signals/export_progress.h"
#include "worker_loop.h"
#include "wydata.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bindings {
struct ExportCommand;
struct SyncCommand;
struct SyncProgress;
}  // namespace bindings

namespace wydata {

class ExportJob;
class SyncJob;
struct FetchResult;

class Runtime {
public:
    // Made at first use; stopped and joined when the library unloads, which removes
    // the part file of an export still running.
    static Runtime& instance();
    ~Runtime();

    static constexpr int kDefaultSyncTimeoutMs = 15000;

    void setRoots(JobRoots roots);
    // The time-out of each request of a sync, from the next sync on.
    void setSyncTimeout(int ms);
    void prepare(WydataPost post, std::int64_t port);
    void start();
    void exportCommand(std::span<const std::uint8_t> message);
    void syncCommand(std::span<const std::uint8_t> message);
    // A command that could not even be queued: `failed` for its kind, from the
    // caller's thread, with a message made in advance.
    void exportLost();
    void syncLost();

private:
    Runtime();

    void _onExport(const bindings::ExportCommand& command);
    void _exportStep(std::uint64_t generation);
    void _endExport(const bindings::ExportProgress& last);
    [[nodiscard]] bindings::ExportProgress _exportProgress(bindings::ExportState state) const;
    void _onSync(const bindings::SyncCommand& command);
    void _syncFetched(std::uint64_t generation, FetchResult result);
    void _endSync(const bindings::SyncProgress& last);

    void _post(const char* name, const std::vector<std::uint8_t>& message);
    void _post(const bindings::ExportProgress& progress);
    void _post(const bindings::SyncProgress& progress);
    [[nodiscard]] JobRoots _roots();

    std::mutex _mutex;  // guards the four below, set from the App's thread
    WydataPost _postTo = nullptr;
    std::int64_t _port = 0;
    JobRoots _jobRoots;
    int _syncTimeoutMs = kDefaultSyncTimeoutMs;

    // The `failed` messages of lost commands, encoded.
    const std::vector<std::uint8_t> _lostExport;
    const std::vector<std::uint8_t> _lostSync;

    WorkerLoop _loop;
    // Worker thread only.
    std::unique_ptr<ExportJob> _export;
    std::uint64_t _exportGeneration = 0;
    std::optional<bindings::ExportProgress> _exportPosted;  // the last progress posted
    std::chrono::steady_clock::time_point _exportPostedAt;
    std::unique_ptr<SyncJob> _sync;
    std::uint64_t _syncGeneration = 0;
};

}  // namespace wydata
