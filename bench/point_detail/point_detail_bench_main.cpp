// What the point data overview costs, offscreen, with its own main:
// - history: 10 points × 5000 samples, each reply decoded from its JSON, parsed,
//   sorted ascending and charted (thinned to the plot's width, painted). Target 100 ms.
// - realtime flush: 20 points × 3000 buffered samples cut to a 1-minute window and
//   the chart's series replaced and painted. Target 20 ms.
// - CSV: 100,000 rows sorted, written as text and saved to a file. Target 300 ms.
//
//   quorvane_point_detail_bench            full sizes; run a release build
//   quorvane_point_detail_bench --short    small sizes and a few iterations: proves it runs

#include "cloud/service/rest_json_converter.h"
#include "ui/pages/project/point_detail_chart.h"
#include "view_models/office/point_detail_values.h"
#include "view_models/office/telemetry_csv.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Builds synthetic telemetry and times three paths over it: reply text to a painted chart,
// buffered samples cut to a window and painted, and series turned into a saved CSV file. main
// picks one set of sizes, and each registered lambda carries its own copy into its benchmark.
// Input is prepared before the timed loop, and timestamps count back from one fixed instant, so
// equal sizes give equal data on each run. The chart benchmarks need the QApplication that main
// creates first.
constexpr qint64 kNowMs = 1'715'346'000'000;
constexpr QSize kViewSize{1200, 400};

// main fills this by position and the fields are all int, so a reordered field would still compile
// but give a benchmark the wrong size.
struct Sizes {
    int historyPoints;
    int historySamples;
    int livePoints;
    int liveSamples;
    int csvRows;
    int iterations;  // 0: as many as the library needs
};

// A slow sine within ±2 plus a sawtooth that climbs from 0 to 0.12 and restarts after 13 samples.
// For i = 12 that is sin(0.04) * 2 + 0.12, about 0.2. It depends on i alone, so runs are
// repeatable.
double wave(qint64 i)
{
    return std::sin(static_cast<double>(i) / 300.0) * 2.0 + static_cast<double>(i % 13) / 100.0;
}

// One platform reply: newest first, numbers as the strict data types give them.
std::string historyReply(int samples, int seed)
{
    client::Json points = client::Json::array();
    for (int i = 0; i < samples; ++i) {
        client::Json p = client::Json::object();
        // Widened before multiplying: a 32-bit product would overflow from i = 35,792 on.
        p["ts"] = kNowMs - qint64(i) * 60'000;
        p["value"] = wave(i + seed);
        points.push_back(std::move(p));
    }
    client::Json reply = client::Json::object();
    reply["dx"] = std::move(points);
    return reply.dump();
}

// The painter is local so that it ends, with its drawing done, before the caller reads its timer
// or paints into the image again.
void paint(client::PointDetailChart& chart, QImage& image)
{
    QPainter painter(&image);
    chart.render(&painter);
}

void History(benchmark::State& bench, Sizes s)
{
    std::vector<std::string> replies;
    // The seed shifts the wave by 17 samples per point, so point 2 starts at wave(34) and the
    // lines do not coincide.
    for (int p = 0; p < s.historyPoints; ++p)
        replies.push_back(historyReply(s.historySamples, p * 17));
    client::PointDetailChart chart;
    chart.resize(kViewSize);
    chart.show();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    // Where the time goes, per iteration: decoding, handing the lines to the chart,
    // painting.
    double decodeMs = 0;
    double chartMs = 0;
    double paintMs = 0;
    QElapsedTimer phase;
    for (auto _ : bench) {
        phase.start();
        QList<client::PointDetailChart::Line> lines;
        for (int p = 0; p < s.historyPoints; ++p) {
            const auto entries = cloud::RestJsonConverter::toTimeseries(client::Json::parse(replies[size_t(p)]));
            QList<client::TelemetryPoint> samples;
            // An upper bound: entries without a numeric value are left out below.
            samples.reserve(entries.size());
            const QString key = QStringLiteral("P%1").arg(p);
            for (const auto& e : entries) {
                if (const auto v = client::parseNumericValue(e->getValue(), e->getJsonValue().has_value()))
                    samples.append({e->getTs(), *v, key});
            }
            // The replies run newest first, so this puts them in ascending time. A stable sort
            // would also keep samples with equal times in reply order.
            std::stable_sort(samples.begin(), samples.end(),
                             [](const auto& a, const auto& b) { return a.ts < b.ts; });
            lines.append({key, client::colorAt(p), std::move(samples)});
        }
        // Covers all points of this iteration: parsing, number conversion, sorting and collecting
        // the lines. Nanoseconds divided by 1e6 give milliseconds.
        decodeMs += static_cast<double>(phase.nsecsElapsed()) / 1e6;
        // Restarting the timer makes the next reading cover the chart's step alone.
        phase.start();
        chart.setData(std::move(lines), false, QStringLiteral("dx"));
        chartMs += static_cast<double>(phase.nsecsElapsed()) / 1e6;
        phase.start();
        paint(chart, image);
        paintMs += static_cast<double>(phase.nsecsElapsed()) / 1e6;
    }
    // The phase times are sums over the whole loop; this flag has the library divide them by the
    // iteration count, so 300 ms over 3 iterations shows as 100.
    const auto perIteration = benchmark::Counter::kAvgIterations;
    bench.counters["decode_ms"] = benchmark::Counter(decodeMs, perIteration);
    bench.counters["chart_ms"] = benchmark::Counter(chartMs, perIteration);
    bench.counters["paint_ms"] = benchmark::Counter(paintMs, perIteration);
}

void RealtimeFlush(benchmark::State& bench, Sizes s)
{
    client::SeriesData buffers;
    for (int p = 0; p < s.livePoints; ++p) {
        QList<client::TelemetryPoint> samples;
        // Oldest first, unlike the replies: with 3000 samples the first lies 3000 s before kNowMs
        // and the last 1 s before.
        for (int i = 0; i < s.liveSamples; ++i)  // one a second, the newest now
            samples.append({kNowMs - qint64(s.liveSamples - i) * 1000, wave(i + p), QStringLiteral("P%1").arg(p)});
        buffers.append({QStringLiteral("p%1").arg(p), std::move(samples)});
    }
    client::PointDetailChart chart;
    chart.resize(kViewSize);
    chart.show();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        // The window is cut against the same fixed instant the samples were built from; the wall
        // clock would leave them all outside it. The buffers stay unchanged, so each iteration
        // filters the same full input.
        const client::SeriesData shown = client::filterRealtime(buffers, client::RealtimeMode::last1Min, kNowMs);
        QList<client::PointDetailChart::Line> lines;
        int i = 0;
        for (const auto& [id, samples] : shown)
            lines.append({id, client::colorAt(i++), samples});
        chart.setData(std::move(lines), true, QStringLiteral("dx"));
        paint(chart, image);
    }
}

void Csv(benchmark::State& bench, Sizes s)
{
    client::SeriesData series;
    const int points = 10;
    for (int p = 0; p < points; ++p) {
        QList<client::TelemetryPoint> samples;
        // The rows are split evenly over the ten series: 100,000 gives 10,000 each, and a
        // remainder would be dropped by the integer division.
        for (int i = 0; i < s.csvRows / points; ++i)
            samples.append({kNowMs - qint64(i) * 60'000, wave(i + p), QStringLiteral("Point %1").arg(p)});
        series.append({QStringLiteral("p%1").arg(p), std::move(samples)});
    }
    QTemporaryDir root;
    for (auto _ : bench) {
        client::CsvBuildRequest build;
        // Derived inside the loop, so preparing the rows counts towards the time along with
        // building the text and saving it.
        build.rows = client::telemetryCsvRows(series, QStringLiteral("dx"));
        client::CsvSaveRequest save;
        save.documentsRoot = root.path();
        save.folder = QStringLiteral("project");
        save.projectName = QStringLiteral("North Bridge");
        save.metric = QStringLiteral("dx");
        save.date = QDateTime::fromMSecsSinceEpoch(kNowMs);
        save.csvText = client::buildTelemetryCsv(build);
        const auto result = client::saveTelemetryCsv(save);
        if (!result.success)
            bench.SkipWithError(result.message.toStdString().c_str());
        // Deleting the file is not part of the measured cost. The request is the same each time,
        // so this also lets the next iteration start without the previous file.
        bench.PauseTiming();
        QFile::remove(result.path);
        bench.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    const Sizes s = isShort ? Sizes{2, 500, 3, 300, 2000, 3} : Sizes{10, 5000, 20, 3000, 100'000, 0};
    auto* history = benchmark::RegisterBenchmark("point detail/history 10x5000 decoded sorted charted",
                                                 [s](benchmark::State& b) { History(b, s); });
    auto* flush = benchmark::RegisterBenchmark("point detail/realtime flush 20x3000 1-minute window",
                                               [s](benchmark::State& b) { RealtimeFlush(b, s); });
    auto* csv = benchmark::RegisterBenchmark("point detail/csv 100k rows written",
                                             [s](benchmark::State& b) { Csv(b, s); });
    for (auto* b : {history, flush, csv}) {
        // Wall time is what counts here, since CPU time would miss any waiting on the disk in the
        // CSV run.
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        // Left unset for 0, so the library chooses the count itself; the short run fixes it at 3.
        if (s.iterations > 0)
            b->Iterations(s.iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
