#pragma once

// The two folders jobs may touch, handed over by the App: its databases root, where
// every dbPath must lie, and its documents folder, where every export goes. Paths are
// compared once made canonical, so ".." and symbolic links cannot lead out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wydata {

struct JobRoots {
    std::string databases;
    std::string documents;
};

// The canonical form of `path`; throws JobFailure with `what` unless it lies strictly
// inside `root`, or when no root is set.
[[nodiscard]] std::filesystem::path canonicalInside(const std::string& root, const std::string& path,
                                                    const char* what);

// The App's folder name of an instrument id, by the App's rule: [A-Za-z0-9._-] kept,
// every other byte of the UTF-8 form as "%XX"; none for "", ".", ".." and an id
// starting with "/".
[[nodiscard]] std::optional<std::string> safeSegment(std::string_view id);

}  // namespace wydata
