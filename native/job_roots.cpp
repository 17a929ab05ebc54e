/*
 * Turns paths and ids received as text into names the jobs can use on disk. canonicalInside
 * resolves a path and its root and compares them element by element, while safeSegment encodes an
 * id into a single folder name. They share no state: a refused path throws JobFailure, an unusable
 * id gives an empty optional.
 */
#include "job_roots.h"

#include "job_failure.h"

#include <algorithm>

namespace wydata {
namespace {

bool keptInSegment(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

std::filesystem::path canonicalInside(const std::string& root, const std::string& path, const char* what)
{
    namespace fs = std::filesystem;
    if (root.empty())
        throw JobFailure(std::string("no ") + what + " set in the library");
    const fs::path given(path);
    if (path.empty() || !given.is_absolute())
        throw JobFailure(path + " is not an absolute path");
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(root), ec);
    // A successful second call would clear ec, so it is skipped when resolving the root has
    // failed.
    const fs::path canonical = ec ? fs::path() : fs::weakly_canonical(given, ec);
    if (ec)
        throw JobFailure("cannot resolve " + path + ": " + ec.message());
    // Whole elements are compared, not characters: with the root /data/db, the path /data/db2/x
    // stops matching at db2 and is refused, while /data/db/x leaves x over and passes.
    const auto [rootEnd, pathEnd] = std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
    // An empty last element stands for a trailing separator.
    const bool strictlyInside = (rootEnd == base.end() || (std::next(rootEnd) == base.end() && rootEnd->empty())) &&
                                pathEnd != canonical.end() && !pathEnd->empty();
    if (!strictlyInside)
        throw JobFailure(path + " lies outside the " + what);
    return canonical;
}

std::optional<std::string> safeSegment(std::string_view id)
{
    if (id.empty() || id == "." || id == ".." || id.front() == '/')
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : id) {
        if (keptInSegment(c)) {
            out.push_back(c);
        } else {
            // Without the unsigned byte, a char above 127 could be negative and index outside
            // kHex; 0xE9 gives 14 and 9, so "%E9".
            const auto byte = static_cast<unsigned char>(c);
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

}  // namespace wydata
