#pragma once

// The file an export writes first: ".<name>.part" beside its target, made only when
// no file of that name exists, so two exports never share one. It becomes the target
// by a rename that refuses to replace a file, so an export never overwrites one,
// even when the name was taken while it wrote. Unless it became the target, it is
// removed when dropped.

#include <filesystem>
#include <string>

namespace wydata {

class PartFile {
public:
    // Throws JobFailure when the target exists already or the part file cannot be made.
    explicit PartFile(const std::filesystem::path& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _part; }

    // The part file made, open for writing; the caller closes it. -1 once taken.
    [[nodiscard]] int takeDescriptor();

    // Renames the part file to the target; throws JobFailure when the target exists.
    void commit();

private:
    std::filesystem::path _target;
    std::filesystem::path _part;
    int _fd = -1;
    bool _committed = false;
};

}  // namespace wydata
