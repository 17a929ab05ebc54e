// What the measurement tab's chart area costs, offscreen: a displacement history of
// 1 million rows from the chart state to a painted chart (rows newest first, thinned
// to the plot's pixel width, painted into an image). Target: 8 ms. A live update of
// a full 3000-point buffer: one point in, the window cut, the chart repainted.
// Target: 8 ms. Every row of the window is looked at; nothing is capped. The
// "history parts" split the first into its three steps, to show where time goes.
//
//   quorvane_measure_tab_bench            full sizes; run a release build
//   quorvane_measure_tab_bench --short    small sizes and a few iterations: proves it runs

#include "state/measurement_chart_state.h"
#include "ui/device_home/measurement_tab/chart_by_type.h"
#include "ui/device_home/measurement_tab/chart_canvas.h"
#include "ui/device_home/measurement_tab/data_view.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using client::ChartQueryData1;
using client::MeasurementChartState;
using client::MeasurementType;

constexpr qint64 kNowMs = 1'704'067'200'000;  // 2024-01-01 00:00 UTC
constexpr QSize kViewSize{1200, 520};

struct Sizes {
    qint64 historyRows;
    int iterations;  // 0: as many as the library needs
};

double wave(qint64 i)
{
    return std::sin(static_cast<double>(i) / 500.0) * 10.0 + static_cast<double>(i % 17) / 10.0;
}

// Paints the view as the screen would.
void paint(client::DataView& view, QImage& image)
{
    QPainter painter(&image);
    view.render(&painter);
}

MeasurementChartState historyState(qint64 rows)
{
    ChartQueryData1::Options options;
    options.targetId = QStringLiteral("T0");
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNowMs);
    MeasurementChartState state(
        ChartQueryData1(MeasurementType::displacement, now, false, std::nullopt, now.addDays(-90), options));
    auto& history = state.historyData.displacement;
    history.targetIds = {QStringLiteral("T0")};
    history.rows.reserve(rows);
    for (qint64 i = 0; i < rows; ++i)  // newest first, as the store gives them
        history.rows.append({0, kNowMs - i * 7'000, wave(i), -wave(i), 0, 0, 0});
    history.checkOrder();  // as the store does on its worker
    history.makeBlocks();
    return state;
}

void History(benchmark::State& bench, qint64 rows)
{
    const MeasurementChartState state = historyState(rows);
    client::DataView view;
    view.resize(kViewSize);
    view.show();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        view.setInputs(client::buildChartByType(state, kNowMs, [] {}));
        paint(view, image);
    }
    bench.counters["rows"] = static_cast<double>(rows);
}

// The history's parts on their own: the rows derived from the state, then the view
// fed with ready rows (thinning and series), then the paint of a fed view.
void HistoryRows(benchmark::State& bench, qint64 rows)
{
    const MeasurementChartState state = historyState(rows);
    for (auto _ : bench)
        benchmark::DoNotOptimize(client::buildChartByType(state, kNowMs, [] {}));
}

void HistoryFeed(benchmark::State& bench, qint64 rows)
{
    const MeasurementChartState state = historyState(rows);
    const client::DataViewInputs inputs = client::buildChartByType(state, kNowMs, [] {});
    client::DataView view;
    view.resize(kViewSize);
    view.show();
    for (auto _ : bench)
        view.setInputs(inputs);
}

void HistoryPaint(benchmark::State& bench, qint64 rows)
{
    const MeasurementChartState state = historyState(rows);
    client::DataView view;
    view.resize(kViewSize);
    view.show();
    view.setInputs(client::buildChartByType(state, kNowMs, [] {}));
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench)
        paint(view, image);
}

void Live(benchmark::State& bench)
{
    ChartQueryData1::Options options;
    options.targetId = QStringLiteral("T0");
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNowMs);
    MeasurementChartState state(ChartQueryData1(MeasurementType::displacement, now, true,
                                                ChartQueryData1::Duration(std::chrono::hours(12)),
                                                now.addSecs(-43'200), options));
    QList<client::DisplacementPoint>& points = state.chartData[QStringLiteral("T0")];
    qint64 ts = kNowMs - 3000 * 1000;
    for (int i = 0; i < 3000; ++i, ts += 1000)
        points.append({ts, wave(i), -wave(i)});
    client::DataView view;
    view.resize(kViewSize);
    view.show();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    qint64 i = 3000;
    for (auto _ : bench) {
        points.removeFirst();
        points.append({ts, wave(i), -wave(i)});
        ts += 1000;
        ++i;
        view.setInputs(client::buildChartByType(state, ts, [] {}));
        paint(view, image);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    const Sizes s = isShort ? Sizes{20'000, 3} : Sizes{1'000'000, 0};

    auto* history = benchmark::RegisterBenchmark("chart area/history drawn",
                                                 [rows = s.historyRows](benchmark::State& b) { History(b, rows); });
    auto* live = benchmark::RegisterBenchmark("chart area/live update of 3000 points", Live);
    const qint64 rows = s.historyRows;
    auto* rowsOnly = benchmark::RegisterBenchmark("history parts/rows derived",
                                                  [rows](benchmark::State& b) { HistoryRows(b, rows); });
    auto* feed = benchmark::RegisterBenchmark("history parts/view fed", [rows](benchmark::State& b) { HistoryFeed(b, rows); });
    auto* painted = benchmark::RegisterBenchmark("history parts/painted",
                                                 [rows](benchmark::State& b) { HistoryPaint(b, rows); });
    for (auto* b : {history, live, rowsOnly, feed, painted}) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (s.iterations > 0)
            b->Iterations(s.iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
