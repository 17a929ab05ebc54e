// A history read where it lies (records) is thinned in one pass to exactly what the
// column-by-column thinning draws, and its finite range comes with it.

#include "ui/device_home/measurement_tab/series_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// NaN is unequal even to itself, so firstDifference reports a NaN point as a difference even when
// both drawings have it. Gaps therefore have to split runs and not appear as points.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stands in for a stored row. `tag` is not thinned; it keeps the time away from offset zero, so
// the offsets given in RecordRows have to be used.
struct Record {
    qint32 tag;
    qint64 ts;
    double a;
    double b;
};

struct Case {
    const char* name;
    int rows;
    qint64 stepMs;      // times fall by this, newest first; 0: every row at one time
    int columns;
    qint64 fromMs;      // the window, in ms from the oldest row
    qint64 toMs;
    int nanEvery;       // every n-th value of `a` is NaN; 0: none
    bool infinities;    // a few values of `b` are ±inf
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Where two drawings first part, or "" when they are the same.
std::string firstDifference(const client::ThinnedSeries& got, const client::ThinnedSeries& want)
{
    if (got.thinned != want.thinned)
        return "thinned flag";
    // The loop below indexes both lists by the same `r`, so unequal run counts must return first.
    if (got.runs.size() != want.runs.size())
        return "runs " + std::to_string(got.runs.size()) + " vs " + std::to_string(want.runs.size());
    for (qsizetype r = 0; r < got.runs.size(); ++r) {
        const auto& a = got.runs[r];
        const auto& b = want.runs[r];
        // Runs to the longer of the two, so a missing point counts as a difference. The size
        // checks come first in the condition and keep the reads in bounds.
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            // Exact: QPointF compares fuzzily, which no infinity passes.
            if (i >= a.size() || i >= b.size() || a[i].x() != b[i].x() || a[i].y() != b[i].y()) {
                const auto show = [](const QList<QPointF>& run, qsizetype at) {
                    return at < run.size() ? "(" + std::to_string(qint64(run[at].x())) + ", " + std::to_string(run[at].y()) + ")"
                                           : std::string("none");
                };
                return "run " + std::to_string(r) + " point " + std::to_string(i) + ": " + show(a, i) + " vs "
                    + show(b, i);
            }
        }
    }
    return "";
}

class RecordThinning : public testing::TestWithParam<Case> {};

TEST_P(RecordThinning, MatchesTheColumnThinningAndFindsTheRange)
{
    const Case& c = GetParam();
    auto records = std::make_shared<std::vector<Record>>();
    QList<qint64> times;
    QList<double> as;
    QList<double> bs;
    const qint64 oldest = 1'000'000;
    for (int i = 0; i < c.rows; ++i) {
        // Row 0 is the newest. With 150 rows 1000 ms apart it stands at 1'149'000 and row 149 at
        // 1'000'000; with a step of 0 all rows share 1'000'000.
        const qint64 ts = oldest + (c.rows - 1 - i) * c.stepMs;
        double a = std::sin(i * 0.37) * 10 + (i % 13);
        double b = std::cos(i * 0.11) * 5 - (i % 7);
        if (c.nanEvery > 0 && i % c.nanEvery == 0)
            a = kNaN;
        // Row 5 gets +inf, row 1002 -inf, row 1999 +inf and so on: 997 is odd, so the sign changes
        // each time.
        if (c.infinities && i % 997 == 5)
            b = i % 2 ? INFINITY : -INFINITY;
        // Comes last, so it wins over an infinity and also copies a NaN from `a`. With a gap every
        // 37 rows, row 407 is a gap in both series.
        if (i % 101 == 3)
            b = a;  // ties between rows and series
        records->push_back({i, ts, a, b});
        times.append(ts);
        as.append(a);
        bs.append(b);
    }
    client::RecordRows rows;
    // Points into the vector's own memory, so it may be set only after the last push_back: growth
    // would move the records.
    rows.base = reinterpret_cast<const char*>(records->data());
    rows.count = static_cast<qsizetype>(records->size());
    rows.stride = sizeof(Record);
    rows.timeOffset = offsetof(Record, ts);
    rows.valueOffsets = {offsetof(Record, a), offsetof(Record, b)};
    // The base pointer owns nothing. This shared pointer keeps the records alive for as long as
    // `rows` or a copy of it exists.
    rows.keep = records;

    const qint64 from = oldest + c.fromMs;
    const qint64 to = oldest + c.toMs;
    std::pair<double, double> finite;
    // Column 1 is asked for before column 0, so both[0] is `b` and both[1] is `a`: results follow
    // the order of the request, not of the record.
    const QList<client::ThinnedSeries> both = client::thinRecords(rows, {1, 0}, from, to, c.columns, &finite);
    ASSERT_EQ(both.size(), 2);
    const client::ThinnedSeries expectB = client::thinSeries(times, bs, from, to, c.columns);
    const client::ThinnedSeries expectA = client::thinSeries(times, as, from, to, c.columns);
    EXPECT_EQ(firstDifference(both[0], expectB), "");
    EXPECT_EQ(firstDifference(both[1], expectA), "");

    // With the store's blocks the same drawing and range, and one series alone reads
    // its own block column.
    const auto valueOf = [&records](qsizetype i, qsizetype c) {
        // Inside this lambda `c` is the column number and hides the test case of the same name.
        const Record& r = (*records)[static_cast<std::size_t>(i)];
        return c == 0 ? r.a : r.b;
    };
    // Added to the same `rows`, so the blocks are all that differs from the first call.
    rows.blocks = std::make_shared<const client::RowBlocks>(client::RowBlocks::make(rows.count, 2, valueOf));
    std::pair<double, double> blockFinite;
    const QList<client::ThinnedSeries> byBlocks = client::thinRecords(rows, {1, 0}, from, to, c.columns, &blockFinite);
    ASSERT_EQ(byBlocks.size(), 2);
    EXPECT_EQ(firstDifference(byBlocks[0], expectB), "") << "by blocks";
    EXPECT_EQ(firstDifference(byBlocks[1], expectA), "") << "by blocks";
    EXPECT_EQ(client::paddedRange(blockFinite.first, blockFinite.second), client::paddedRange(finite.first, finite.second));
    // No range is asked for here; the last argument may be left out.
    const QList<client::ThinnedSeries> onlyB = client::thinRecords(rows, {1}, from, to, c.columns);
    ASSERT_EQ(onlyB.size(), 1);
    EXPECT_EQ(firstDifference(onlyB[0], expectB), "") << "one series by blocks";

    // sharedValueRange takes no window and looks at all the rows, so the ranges can agree only
    // when the window covers every row. "zoomedInside" shows 200'000 to 400'000 of 699'993 ms and
    // is left out.
    if (c.fromMs <= 0 && c.toMs >= (c.rows - 1) * c.stepMs) {
        client::DataRows packed;
        packed.timesMs = times;
        packed.values = {as, bs};
        const auto shared = client::sharedValueRange(packed, {0, 1});
        EXPECT_EQ(client::paddedRange(finite.first, finite.second), shared);
    }
}

// The cases run from 1.5 rows to a column (150 over 100) to 1500 (300'000 over 200). Their names
// become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, RecordThinning,
    testing::Values(Case{"empty", 0, 1000, 100, 0, 1000, 0, false},
                    Case{"fewRowsDrawnWhole", 150, 1000, 100, 0, 149'000, 0, false},
                    Case{"fewRowsWithGaps", 150, 1000, 100, 0, 149'000, 9, false},
                    Case{"thinnedWhole", 100'000, 7, 1200, 0, 99'999 * 7, 0, true},
                    Case{"thinnedWithGaps", 100'000, 7, 1200, 0, 99'999 * 7, 37, true},
                    Case{"thinnedRunsOfGaps", 50'000, 3, 640, 0, 49'999 * 3, 2, false},
                    Case{"zoomedInside", 100'000, 7, 800, 200'000, 400'000, 51, false},
                    Case{"windowPastTheRows", 20'000, 10, 300, -50'000, 300'000, 0, false},
                    Case{"windowBeforeTheRows", 20'000, 10, 300, -90'000, -10'000, 0, false},
                    Case{"oneColumn", 10'000, 5, 1, 0, 49'995, 17, false},
                    Case{"allAtOneTime", 5'000, 0, 100, -500, 500, 11, false},
                    // Many rows to a pixel column: most are read as whole blocks.
                    Case{"denseColumns", 300'000, 2, 200, 0, 299'999 * 2, 0, true},
                    Case{"denseColumnsWithGaps", 300'000, 2, 200, 0, 299'999 * 2, 5'003, false},
                    Case{"denseZoomed", 300'000, 2, 150, 100'001, 350'003, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
