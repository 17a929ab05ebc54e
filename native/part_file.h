#pragma once

// The file an export writes first: ".<name>.part" beside its target. Its writer
// holds an advisory lock (flock) on it from its making to its end, so a part file
// nobody holds locked is stale, left by an export that was killed or crashed: it is
// removed, never written into. It becomes the target by a rename that refuses to
// replace a file, so an export never overwrites one, even when the name was taken
// while it wrote; before the rename the file, and after it the folder, reach the
// disk, so a file reported complete survives a power loss. Unless it became the
// target, it is removed when dropped.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace wydata {

class PartFile {
public:
    // Makes the target's folder when missing, then the part file, replacing a stale
    // one. Throws JobFailure when the target exists already, a live export holds the
    // part file, or it cannot be made.
    explicit PartFile(const std::filesystem::path& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _part; }

    // Writes all of `bytes` at the end. Throws JobFailure.
    void append(std::string_view bytes);

    // Flushes the file to the disk, renames it to the target and flushes the folder.
    // Throws JobFailure when the target exists or the disk refuses.
    void commit();

private:
    // Asks the flusher, started at the first ask, to flush what was written so far,
    // so the writer never waits on the disk before the end.
    void _flushAhead();
    void _stopFlusher();

    std::filesystem::path _target;
    std::filesystem::path _part;
    int _fd = -1;  // open for writing and locked while it lives
    std::int64_t _written = 0;
    bool _committed = false;

    std::thread _flusher;
    std::mutex _flushMutex;
    std::condition_variable _flushChanged;
    bool _flushWanted = false;
    bool _flusherStopped = false;
};

// Removes the stale part files directly in `folder`; one in use, and everything
// else, stays. Never fails.
void removeStaleParts(const std::filesystem::path& folder);

}  // namespace wydata
