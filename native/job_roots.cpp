#include "job_roots.h"

#include "job_failure.h"

#include <algorithm>

namespace wydata {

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
    const fs::path canonical = ec ? fs::path() : fs::weakly_canonical(given, ec);
    if (ec)
        throw JobFailure("cannot resolve " + path + ": " + ec.message());
    const auto [rootEnd, pathEnd] = std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
    // An empty last element stands for a trailing separator.
    const bool strictlyInside = (rootEnd == base.end() || (std::next(rootEnd) == base.end() && rootEnd->empty())) &&
                                pathEnd != canonical.end() && !pathEnd->empty();
    if (!strictlyInside)
        throw JobFailure(path + " lies outside the " + what);
    return canonical;
}

}  // namespace wydata
