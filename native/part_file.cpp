/*
 * Writes a file under a temporary name and gives it its target name only once it is complete. The
 * constructor creates and locks the part file, append writes to it and from time to time wakes a
 * thread that flushes it, and commit joins that thread, flushes, renames and closes. Without a
 * commit the destructor removes the part file. Writer and flusher share _fd, so the flusher is
 * joined before _fd is closed, and append must not follow a successful commit.
 */
#include "part_file.h"

#include "job_failure.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wydata {
namespace {

constexpr int kMakeAttempts = 4;
constexpr std::int64_t kFlushEvery = 32 << 20;

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Whether `path` names the file open as `fd`.
bool namesFile(int fd, const std::filesystem::path& path)
{
    // Device and inode together identify a file. lstat does not follow links, so a symbolic link
    // placed at the path does not count as the open file.
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// What removeIfStale found: none when no export held the file, gone when the name had vanished
// before the open, live when the file must be left alone. The constructor tries again after the
// first two.
enum class Holder { none, live, gone };

// Removes the part file at `part` when no export holds it. Only a lock holder
// removes one, so a file we hold locked cannot be swapped for another meanwhile.
Holder removeIfStale(const std::filesystem::path& part)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting for
    // a writer if the name belongs to a FIFO.
    const int fd = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::gone : Holder::live;  // a link, or no right to it: not ours
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Holder::live;
    }
    // Between the open and the lock the name may have passed to another file, which this lock does
    // not cover; then nothing is unlinked.
    if (namesFile(fd, part))
        ::unlink(part.c_str());
    ::close(fd);
    return Holder::none;
}

bool isPartName(const std::string& name)
{
    constexpr std::string_view kSuffix = ".part";
    // At least one character must stand between the leading dot and the suffix: ".a.part" has 7
    // characters and passes, "..part" has 6 and does not.
    return name.size() > kSuffix.size() + 1 && name.front() == '.' && name.ends_with(kSuffix);
}

}  // namespace

PartFile::PartFile(const std::filesystem::path& target) : _target(target)
{
    std::string name = ".";
    name += target.filename().string();
    name += ".part";
    _part = target.parent_path() / name;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        throw JobFailure("cannot create " + target.parent_path().string() + ": " + ec.message());
    // The link itself is looked at, so even a dangling link at the target counts as existing. This
    // only refuses early; the rename in commit decides.
    if (std::filesystem::symlink_status(_target, ec).type() != std::filesystem::file_type::not_found)
        throw JobFailure(_target.string() + " already exists");
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        // O_EXCL makes the open fail when the name exists, so a file made by another export is
        // never opened for writing here.
        const int fd = ::open(_part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Until it is locked another export may take it for stale and remove it:
            // then it is made again.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(fd, _part)) {
                _fd = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        if (error != EEXIST)
            throw JobFailure("cannot create " + _part.string() + ": " + errnoText(error));
        if (removeIfStale(_part) == Holder::live)
            break;
    }
    throw JobFailure(_part.string() + " exists: another export may be writing it");
}

PartFile::~PartFile()
{
    _stopFlusher();
    if (_fd < 0)
        return;
    // The unlink comes while the lock is still held, and only if the name still means this file,
    // so a part file made by another export stays.
    if (!_committed && namesFile(_fd, _part))
        ::unlink(_part.c_str());
    ::close(_fd);
}

void PartFile::append(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // One call may take only some of the bytes, so the loop goes on from where it stopped.
        const ssize_t written = ::write(_fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw JobFailure("cannot write " + _part.string() + ": " + errnoText(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The disk starts on each piece at once, and every kFlushEvery bytes what it got
    // so far is flushed, so the flush before the rename finds little left to do.
    (void)::sync_file_range(_fd, _written, static_cast<off64_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
    const auto before = _written;
    _written += static_cast<std::int64_t>(bytes.size());
    // The quotients differ when a multiple of 32 MiB (33554432 bytes) was reached: going from
    // 33000000 to 34000000 bytes changes 0 to 1.
    if (before / kFlushEvery != _written / kFlushEvery)
        _flushAhead();
}

void PartFile::_flushAhead()
{
    {
        std::lock_guard lock(_flushMutex);
        // A flag, not a count: asks that come during a flush merge into one more flush.
        _flushWanted = true;
    }
    _flushChanged.notify_one();
    if (_flusher.joinable())
        return;
    _flusher = std::thread([this] {
        std::unique_lock lock(_flushMutex);
        for (;;) {
            _flushChanged.wait(lock, [this] { return _flushWanted || _flusherStopped; });
            // Stopping wins over a flush still wanted; in commit the fsync that follows covers
            // those bytes.
            if (_flusherStopped)
                return;
            _flushWanted = false;
            // Released during the flush, so that append can ask again without waiting for the
            // disk.
            lock.unlock();
            (void)::fdatasync(_fd);
            lock.lock();
        }
    });
}

void PartFile::_stopFlusher()
{
    if (!_flusher.joinable())
        return;
    {
        std::lock_guard lock(_flushMutex);
        _flusherStopped = true;
    }
    _flushChanged.notify_one();
    _flusher.join();
}

void PartFile::commit()
{
    _stopFlusher();
    if (::fsync(_fd) != 0)
        throw JobFailure("cannot write " + _part.string() + ": " + errnoText(errno));
    if (!namesFile(_fd, _part))
        throw JobFailure(_part.string() + " was removed while the export wrote it");
    // RENAME_NOREPLACE makes the check and the rename one step, so a target that appeared since
    // the constructor looked gives EEXIST and is not overwritten.
    if (::renameat2(AT_FDCWD, _part.c_str(), AT_FDCWD, _target.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw JobFailure(_target.string() + " already exists");
        throw JobFailure("cannot rename " + _part.string() + " to " + _target.string() + ": " + errnoText(error));
    }
    _committed = true;
    ::close(_fd);
    // The destructor now has nothing left to do, so if flushing the folder fails below, the
    // exception leaves the renamed target in place.
    _fd = -1;
    const auto folder = _target.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    // Saved before close can change it.
    const int error = errno;
    if (dir >= 0)
        ::close(dir);
    if (!synced)
        throw JobFailure("cannot write " + folder.string() + ": " + errnoText(error));
}

void removeStaleParts(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator entry(folder, ec);
    // A folder that cannot be opened or read sets ec, which ends the loop without a report.
    for (const std::filesystem::directory_iterator end; !ec && entry != end; entry.increment(ec)) {
        if (isPartName(entry->path().filename().string()))
            (void)removeIfStale(entry->path());
    }
}

}  // namespace wydata
