/*
 * Collects the time of each repetition while the benchmarks run, then sets them against each other
 * once all are done. ReportRuns files the times under the benchmark's name and passes the runs on
 * to the console; Finalize looks up each row's names there, so they must match the registered ones
 * exactly.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        // With repetitions the library also reports aggregates such as the mean; those and failed
        // runs would distort the minimum.
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            _times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(reports);
}

double RatioReporter::_fastest(const std::string& name) const
{
    const auto it = _times.find(name);
    if (it == _times.end() || it->second.empty())
        return 0;
    return *std::min_element(it->second.begin(), it->second.end());
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%-32s %10s %10s %10s %9s %9s  %s\n", "case", "store ms", "bare ms", "best ms", "ratio", "vs best",
                "goal");
    for (const Row& row : _rows) {
        const double measured = _fastest(row.measured);
        const double anchor = _fastest(row.anchor);
        const double best = row.best.empty() ? 0 : _fastest(row.best);
        // A benchmark that did not run, say because it was filtered out, has time 0: its row is
        // left out, which also keeps the division below sound.
        if (measured <= 0 || anchor <= 0)
            continue;
        // Anchor 8 ms and measured 10 ms give a rate of 0.80, but a time ratio of 1.25.
        const double ratio = row.rate ? anchor / measured : measured / anchor;
        const double vsBest = best > 0 ? measured / best : 0;
        const bool met = row.goal <= 0 || (row.rate ? ratio >= row.goal : ratio <= row.goal);
        // Without a best time there is nothing to miss.
        const bool bestMet = row.bestGoal <= 0 || best <= 0 || vsBest <= row.bestGoal;
        char goal[64];
        if (row.goal <= 0 && row.bestGoal > 0)
            std::snprintf(goal, sizeof goal, "best <= %.2f", row.bestGoal);
        else if (row.goal <= 0)
            std::snprintf(goal, sizeof goal, "(for reading)");
        else if (row.bestGoal > 0)
            std::snprintf(goal, sizeof goal, "<= %.2f, best <= %.2f", row.goal, row.bestGoal);
        else
            std::snprintf(goal, sizeof goal, "%s %.2f%s", row.rate ? ">=" : "<=", row.goal, row.rate ? " of the rate" : "");
        char bestText[16] = "-";
        char vsBestText[16] = "-";
        if (best > 0) {
            std::snprintf(bestText, sizeof bestText, "%.3f", best);
            std::snprintf(vsBestText, sizeof vsBestText, "%.2f", vsBest);
        }
        std::printf("%-32s %10.3f %10.3f %10s %9.2f %9s  %s%s\n", row.title.c_str(), measured, anchor, bestText, ratio,
                    vsBestText, goal, met && bestMet ? "" : "  (missed)");
    }
    std::fflush(stdout);
}

}  // namespace bench
