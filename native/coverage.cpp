/*
 * Computes gaps, merges and coverage over closed millisecond ranges. Inputs may be unsorted:
 * gapsIn() and mergedWith() sort their own copy by start and then sweep it once, and
 * coveredFraction() sums the gaps gapsIn() finds.
 */
#include "coverage.h"

#include <algorithm>
#include <limits>

namespace wydata {
namespace {

void sortByStart(std::vector<TimeRange>& ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
}

}  // namespace

std::vector<TimeRange> gapsIn(std::vector<TimeRange> covered, std::int64_t lo, std::int64_t hi)
{
    std::vector<TimeRange> gaps;
    if (lo > hi)
        return gaps;
    sortByStart(covered);
    std::int64_t next = lo;  // the first time not yet known to be covered
    for (const auto& range : covered) {
        if (range.end < next)
            continue;
        if (range.start > hi)
            break;
        // For [0, 10] with [2, 3] and [6, 20] covered, the sweep adds [0, 1], moves next to 4,
        // adds [4, 5] and stops, as 20 is past hi.
        if (range.start > next)
            gaps.push_back({next, range.start - 1});
        // Leaving here also keeps range.end + 1 below from overflowing, since end is then less
        // than hi.
        if (range.end >= hi)
            return gaps;
        next = range.end + 1;
    }
    gaps.push_back({next, hi});
    return gaps;
}

std::vector<TimeRange> mergedWith(std::vector<TimeRange> covered, TimeRange added)
{
    covered.push_back(added);
    sortByStart(covered);
    std::vector<TimeRange> merged;
    for (const auto& range : covered) {
        // Ends are included, so [1, 3] and [4, 6] touch and become [1, 6]. The test for the
        // maximum comes first because adding 1 to it would overflow.
        if (!merged.empty() &&
            (merged.back().end == std::numeric_limits<std::int64_t>::max() || range.start <= merged.back().end + 1)) {
            // The later range may lie inside the earlier one, so the larger end is kept.
            merged.back().end = std::max(merged.back().end, range.end);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

double coveredFraction(const std::vector<TimeRange>& covered, std::int64_t lo, std::int64_t hi)
{
    if (lo > hi)
        return 1;
    // Converting before subtracting avoids integer overflow on very wide windows. With 4 of 11
    // milliseconds missing the result is 7/11, about 0.64.
    const double whole = static_cast<double>(hi) - static_cast<double>(lo) + 1;
    double missing = 0;
    for (const auto& gap : gapsIn(covered, lo, hi))
        missing += static_cast<double>(gap.end) - static_cast<double>(gap.start) + 1;
    return std::clamp(1 - missing / whole, 0.0, 1.0);
}

}  // namespace wydata
