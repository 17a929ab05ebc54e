#pragma once

// Prints the usual benchmark lines, then one table that sets each store figure
// beside its bare-SQLite anchors with the ratios and their goals. Benchmarks are
// named "<side>/<case>"; the fastest repetition counts, since a busy machine only
// ever adds time (run with --benchmark_repetitions and, for alternating rounds,
// --benchmark_enable_random_interleaving).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A row of the table: the benchmark `measured` against `anchor` and, when given,
    // `best`. `rate` compares throughput (anchor time / measured time, goal a least
    // share); otherwise time (measured / anchor, goal a most).
    struct Row {
        std::string title;
        std::string measured;
        std::string anchor;
        std::string best;
        bool rate = false;
        double goal = 0;      // against the anchor, 0: a figure to read, no goal
        double bestGoal = 0;  // against the best, 0: none
    };

    explicit RatioReporter(std::vector<Row> rows) : _rows(std::move(rows)) {}

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    [[nodiscard]] double _fastest(const std::string& name) const;

    std::vector<Row> _rows;
    std::map<std::string, std::vector<double>> _times;  // ms per iteration
};

}  // namespace bench
