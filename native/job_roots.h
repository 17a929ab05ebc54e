#pragma once

// The two folders jobs may touch, handed over by the App: its databases root, where
// every dbPath must lie, and its documents folder, where every export goes. Paths are
// compared once made canonical, so ".." and symbolic links cannot lead out.

#include <filesystem>
#include <string>

namespace wydata {

struct JobRoots {
    std::string databases;
    std::string documents;
};

// The canonical form of `path`; throws JobFailure with `what` unless it lies strictly
// inside `root`, or when no root is set.
[[nodiscard]] std::filesystem::path canonicalInside(const std::string& root, const std::string& path,
                                                    const char* what);

}  // namespace wydata
