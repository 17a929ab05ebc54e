#include "part_file.h"

#include "job_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace wydata {
namespace {

std::string errnoText(int error)
{
    return std::strerror(error);
}

}  // namespace

PartFile::PartFile(const std::filesystem::path& target) : _target(target)
{
    std::string name = ".";
    name += target.filename().string();
    name += ".part";
    _part = target.parent_path() / name;
    std::error_code ec;
    if (std::filesystem::symlink_status(_target, ec).type() != std::filesystem::file_type::not_found)
        throw JobFailure(_target.string() + " already exists");
    _fd = ::open(_part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (_fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            throw JobFailure(_part.string() + " exists: another export may be writing it");
        throw JobFailure("cannot create " + _part.string() + ": " + errnoText(error));
    }
}

PartFile::~PartFile()
{
    if (_fd >= 0)
        ::close(_fd);
    if (!_committed)
        ::unlink(_part.c_str());
}

int PartFile::takeDescriptor()
{
    const int fd = _fd;
    _fd = -1;
    return fd;
}

void PartFile::commit()
{
    if (::renameat2(AT_FDCWD, _part.c_str(), AT_FDCWD, _target.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw JobFailure(_target.string() + " already exists");
        throw JobFailure("cannot rename " + _part.string() + " to " + _target.string() + ": " + errnoText(error));
    }
    _committed = true;
}

}  // namespace wydata
