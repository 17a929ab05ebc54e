// Parsing and strictly reading a 1 MB time-series reply, the largest JSON the cloud
// sends in ordinary use.

#include "base/json.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

using client::Json;

// Builds one large reply, then times how long it takes to parse its text and read the rows
// strictly. The reply is made before the timed loop, so only parsing and reading are measured.
// Each pass parses the same bytes afresh and walks both series, with the results handed to
// DoNotOptimize so the reads are not dropped as unused.
QByteArray makeTimeSeriesReply(std::size_t targetBytes)
{
    Json series = Json::array();
    Json second = Json::array();
    qint64 ts = 1'700'000'000'000;
    std::size_t approx = 0;
    // Size ends the loop, not a row count: a pass adds both rows' text plus 2 for their commas.
    for (int i = 0; approx < targetBytes; ++i) {
        Json a = Json::object();
        a["ts"] = ts + i * 1000;
        a["value"] = std::to_string(0.001 * (i % 997));
        Json b = a;
        b["value"] = std::to_string(20.0 + 0.01 * (i % 113));
        approx += a.dump().size() + b.dump().size() + 2;
        series.push_back(std::move(a));
        second.push_back(std::move(b));
    }
    Json reply = Json::object();
    reply["displacement_x"] = std::move(series);
    reply["temperature"] = std::move(second);
    return client::json::dump(reply);
}

void BM_ParseAndReadTimeSeries(benchmark::State& state)
{
    const QByteArray body = makeTimeSeriesReply(1 << 20);
    std::size_t points = 0;
    for (auto _ : state) {
        const Json reply = client::json::parse(body);
        // Reset on each pass, so the counter reports the rows of one reply and not a sum over
        // iterations.
        points = 0;
        for (auto it = reply.begin(); it != reply.end(); ++it) {
            for (const Json& row : client::json::expectArray(it.value(), it.key())) {
                benchmark::DoNotOptimize(client::json::read<qint64>(row, "ts"));
                benchmark::DoNotOptimize(client::json::read<QString>(row, "value"));
                ++points;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
    state.counters["points"] = static_cast<double>(points);
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ParseAndReadTimeSeries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
