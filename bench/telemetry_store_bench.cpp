// History queries over a year of displacement rows (1 million rows, 8 targets), as the
// charts ask for them, and the rate of bulk writes into the same table.

#include "client/common/app_paths.h"
#include "client/common/sqlite_database.h"
#include "client/repository/telemetry_repository.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

using client::FilterMethod;

constexpr qint64 kRows = 1'000'000;
constexpr int kTargets = 8;
constexpr qint64 kYearMs = 365LL * 86'400'000;
constexpr qint64 kStartMs = 1'704'067'200'000;  // 2024-01-01 00:00 UTC
constexpr qint64 kDayMs = 86'400'000;
const QString kDevice = QStringLiteral("BENCH01");

const QString kInsert = QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");

// Rows spread evenly over the year, targets interleaved, values wandering a little;
// in chunks of bound values, one transaction each.
// Rows [first, last) of a table of `rows` rows.
QList<QList<QVariantList>> makeRows(qint64 rows, qint64 first, qint64 last)
{
    constexpr qint64 kChunk = 50'000;
    const qint64 stepMs = kYearMs / (rows / kTargets);
    QStringList names;
    for (int t = 0; t < kTargets; ++t)
        names << QStringLiteral("T%1").arg(t);
    QList<QList<QVariantList>> chunks;
    for (qint64 begin = first; begin < last; begin += kChunk) {
        QList<QVariantList> chunk;
        chunk.reserve(kChunk);
        for (qint64 i = begin; i < std::min(begin + kChunk, last); ++i) {
            const qint64 target = i % kTargets;
            const qint64 ts = kStartMs + (i / kTargets) * stepMs + target;
            const double v = static_cast<double>(i % 977) * 0.01;
            chunk.append(QVariantList{names[target], ts, v, -v, 1000.0 + v, 2000.0 - v, 3.5});
        }
        chunks.append(std::move(chunk));
    }
    return chunks;
}

void write(client::SqliteDatabase& db, const QList<QList<QVariantList>>& chunks)
{
    for (const auto& chunk : chunks)
        db.transaction([&] { db.executeBatch(kInsert, chunk); });
}

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<client::TelemetryRepository> repository;

    Store()
    {
        repository = std::make_unique<client::TelemetryRepository>(client::AppPaths({dir.path(), dir.path()}));
        // Generated in parts to bound the memory the bound values take.
        constexpr qint64 kPart = 200'000;
        for (qint64 first = 0; first < kRows; first += kPart)
            write(repository->database(kDevice), makeRows(kRows, first, first + kPart));
    }
};

Store& store()
{
    static Store instance;
    return instance;
}

// Arguments: filter method, window in days, with a target (1) or all targets (0).
void BM_HistoryQuery(benchmark::State& state)
{
    const auto method = static_cast<FilterMethod>(state.range(0));
    const qint64 windowMs = state.range(1) * kDayMs;
    const bool oneTarget = state.range(2) != 0;
    // One-minute buckets for a day, one-hour buckets for longer windows.
    const qint64 bucketMs = state.range(1) == 1 ? 60'000 : 3'600'000;
    const qint64 end = kStartMs + kYearMs / 2;
    auto& repository = *store().repository;
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto result = repository.queryTargetDisplacement(
            kDevice, end, method, bucketMs, 3000, end - windowMs,
            oneTarget ? std::optional<QString>(QStringLiteral("T3")) : std::nullopt);
        rows = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void historyArgs(benchmark::internal::Benchmark* b)
{
    for (int method = 0; method <= 5; ++method) {
        for (int days : {1, 30})
            b->Args({method, days, 1});
    }
    for (int days : {1, 30})
        b->Args({0, days, 0});
    b->ArgNames({"method", "days", "oneTarget"});
}
BENCHMARK(BM_HistoryQuery)->Apply(historyArgs)->Unit(benchmark::kMillisecond);

void BM_BulkInsert(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const auto chunks = makeRows(rows, 0, rows);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        client::TelemetryRepository repository(client::AppPaths({dir.path(), dir.path()}));
        auto& db = repository.database(kDevice);
        state.ResumeTiming();
        write(db, chunks);
        state.PauseTiming();
        repository.closeDeviceDatabase(kDevice);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BulkInsert)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
