// Reading a camera's picture folder as the history panel does on its first load:
// list 20,000 stored shots, read each time from its name, sort. Target: under 100 ms.
//
//   quorvane_picture_folder_bench            the full run (20,000 files)
//   quorvane_picture_folder_bench --short    2,000 files, a few iterations: proves it runs

#include "ui/device_home/pictures/shot_times.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int gFiles = 20'000;

// A folder of `count` shots a few seconds apart, in no particular order on disk.
QString makeFolder(const QTemporaryDir& dir, int count)
{
    const QString folder = dir.path() + QStringLiteral("/cameraImage/WY0001/0");
    QDir().mkpath(folder);
    const QByteArray bytes(2048, '\xAB');
    for (int i = 0; i < count; ++i) {
        const qint64 ms = 1'700'000'000'000 + static_cast<qint64>((i * 7919) % count) * 3000;
        QFile file(folder + QStringLiteral("/0_image_%1.jpg").arg(ms));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return folder;
}

void PictureFolderList(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = makeFolder(dir, gFiles);
    std::size_t listed = 0;
    for (auto _ : state) {
        client::ShotTimes list;
        client::mergeShotTimes(list, client::listShotTimes(folder));
        listed = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["files"] = static_cast<double>(listed);
    if (listed != static_cast<std::size_t>(gFiles))
        state.SkipWithError("not every shot was listed");
}

class TargetReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double ms = run.GetAdjustedRealTime();
            std::printf("%s: %.1f ms per listing of %d files (target < 100 ms): %s\n", run.benchmark_name().c_str(),
                        ms, gFiles, ms < 100 ? "met" : "MISSED");
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    if (isShort)
        gFiles = 2'000;
    auto* bench = benchmark::RegisterBenchmark("PictureFolderList", PictureFolderList);
    bench->Unit(benchmark::kMillisecond);
    if (isShort)
        bench->Iterations(3);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
