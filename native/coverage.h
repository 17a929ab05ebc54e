#pragma once

// Time ranges a target's rows are known for, as "sync_chain" keeps them: closed
// ranges of milliseconds, kept apart (an overlap or a touch makes one range).

#include <cstdint>
#include <vector>

namespace wydata {

struct TimeRange {
    std::int64_t start = 0;
    std::int64_t end = 0;  // included

    bool operator==(const TimeRange&) const = default;
};

// The parts of [lo, hi] that no range of `covered` holds, in time order.
[[nodiscard]] std::vector<TimeRange> gapsIn(std::vector<TimeRange> covered, std::int64_t lo, std::int64_t hi);

// `covered` with `added` merged in: sorted, with overlapping or adjacent ranges joined.
[[nodiscard]] std::vector<TimeRange> mergedWith(std::vector<TimeRange> covered, TimeRange added);

// How much of [lo, hi] the ranges hold, from 0 to 1.
[[nodiscard]] double coveredFraction(const std::vector<TimeRange>& covered, std::int64_t lo, std::int64_t hi);

}  // namespace wydata
