/*
 * Checks two functions on closed time ranges, whose end belongs to the range, against tables of
 * cases. gapsIn must list what a window leaves uncovered, and mergedWith must fold one more range
 * into a list. Expected lists are in ascending order even where the covered ranges are not.
 */
#include "coverage.h"

#include <gtest/gtest.h>

#include <limits>

namespace wydata {

// Found by the range's own namespace, so failures show the ranges.
void PrintTo(const TimeRange& r, std::ostream* os)
{
    *os << "[" << r.start << ", " << r.end << "]";
}

}  // namespace wydata

namespace native_test {
namespace {

using wydata::TimeRange;
using Ranges = std::vector<TimeRange>;

// As the end of a range this value has no successor, so the cases built on it check results where
// end + 1 would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct GapCase {
    const char* name;
    Ranges covered;
    std::int64_t lo, hi;
    Ranges gaps;
};

class Gaps : public testing::TestWithParam<GapCase> {};

TEST_P(Gaps, AreThePartsNoRangeHolds)
{
    EXPECT_EQ(wydata::gapsIn(GetParam().covered, GetParam().lo, GetParam().hi), GetParam().gaps);
}

// With {2, 3} and {6, 7} covered in 0 to 10, a gap starts one after a range's end and stops one
// before the next start: {0, 1}, {4, 5}, {8, 10}.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gaps,
    testing::Values(GapCase{"nothing_covered", {}, 0, 10, {{0, 10}}},
                    GapCase{"holes_between_unsorted_ranges", {{6, 7}, {2, 3}}, 0, 10, {{0, 1}, {4, 5}, {8, 10}}},
                    GapCase{"ranges_over_both_ends", {{-5, 2}, {9, 20}}, 0, 10, {{3, 8}}},
                    GapCase{"all_covered", {{0, 4}, {5, 10}}, 0, 10, {}},
                    GapCase{"covered_to_the_largest_time", {{5, kMax}}, 0, kMax, {{0, 4}}},
                    GapCase{"an_empty_range_asked", {}, 10, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MergeCase {
    const char* name;
    Ranges covered;
    TimeRange added;
    Ranges merged;
};

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, JoinsOverlappingAndAdjacentRanges)
{
    EXPECT_EQ(wydata::mergedWith(GetParam().covered, GetParam().added), GetParam().merged);
}

// {0, 4} and {5, 8} join because 4 + 1 is 5, while {6, 8} leaves 5 uncovered and stays apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(MergeCase{"apart", {{0, 4}}, {6, 8}, {{0, 4}, {6, 8}}},
                    MergeCase{"adjacent", {{0, 4}}, {5, 8}, {{0, 8}}},
                    MergeCase{"bridging_two", {{0, 4}, {10, 12}}, {3, 9}, {{0, 12}}},
                    MergeCase{"inside", {{0, 10}}, {2, 3}, {{0, 10}}},
                    MergeCase{"after_the_largest_time", {{0, kMax}}, {5, 6}, {{0, kMax}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace native_test
