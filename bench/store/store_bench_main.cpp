// The local store's history reads and bulk writes, each beside a bare-SQLite anchor
// on the same file: the same statements, prepared once, rows into plain structs
// ("bare"), and the same rows in a file that also holds covering indexes for both
// read orders ("best"). Ends with a table of the ratios and their goals.
//
//   quorvane_store_bench            full sizes (a year of 1 million rows, 8 targets;
//                                   100 targets over 30 days); run a release build
//   quorvane_store_bench --short    small files and a few iterations: proves it runs
//   --growth-max=10000000           the all-targets read up to files of that many rows

#include "bare_history.h"
#include "ratio_reporter.h"
#include "store_bench_data.h"

#include "base/app_paths.h"
#include "base/sqlite_database.h"
#include "store/telemetry_repository.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

using bench::BareHistory;
using client::FilterMethod;
using client::TelemetryRepository;

constexpr qint64 kStartMs = 1'704'067'200'000;  // 2024-01-01 00:00 UTC
constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kYearMs = 365 * kDayMs;
constexpr qint64 kLimit = 3000;
const QString kDevice = QStringLiteral("BENCH01");

struct Sizes {
    qint64 yearRows;          // 8 targets over a year
    qint64 manyTargetsEvery;  // ms between readings of each of 100 targets over 30 days
    qint64 insertRows;
    int iterations;           // 0: as many as the library needs
};

Sizes sizes(bool isShort)
{
    if (isShort)
        return {40'000, 3'600'000, 20'000, 3};
    return {1'000'000, 600'000, 200'000, 0};
}

// Runs a store task to its end on this thread's event loop.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>* out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->emplace(true);
        } else {
            out->emplace(co_await std::move(task));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store task failed: %s\n", e.what());
        std::abort();
    }
}

template <typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    auto driver = drive(std::move(task), &out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}

QString telemetryFile(const QString& root)
{
    return client::AppPaths(client::AppRoots{root, root}).getDatabasePath(kDevice) + QStringLiteral("/telemetry.db");
}

// Lets the worker finish with a file the store has let go of (its close writes the
// log back into the file), so the next timed step does not share the machine with it.
void drain(const QString& file)
{
    auto again = client::SqliteDatabase::open(file, {});
    (void)finish(again->userVersion());
}

// A file the native library filled, opened by the store (which adds its indexes),
// and a copy with covering indexes for the best bare reads.
struct HistoryFiles {
    QTemporaryDir dir;
    std::unique_ptr<TelemetryRepository> repository;
    std::unique_ptr<BareHistory> bare;
    std::unique_ptr<BareHistory> best;
    qint64 rowCount = 0;
    double firstChartMs = 0;
    double indexesBuiltMs = 0;

    explicit HistoryFiles(const std::vector<bench::Reading>& readings)
    {
        const QString file = telemetryFile(dir.path());
        QDir().mkpath(QFileInfo(file).absolutePath());
        sqlite3* native = bench::openBare(file);
        bench::makeNativeLayout(native);
        bench::insertBare(native, readings);
        sqlite3_close(native);

        // The first chart of a file without the app's indexes, which are built beside
        // it meanwhile, and how long they take.
        rowCount = static_cast<qint64>(readings.size());
        QElapsedTimer opened;
        opened.start();
        repository = std::make_unique<TelemetryRepository>(client::AppPaths(client::AppRoots{dir.path(), dir.path()}));
        const qint64 newest = readings.empty() ? 0 : readings.back().ts;
        (void)finish(repository->queryTargetDisplacement(kDevice, newest, FilterMethod::none, 0, kLimit,
                                                         newest - 30 * kDayMs, QStringLiteral("T3")));
        firstChartMs = static_cast<double>(opened.nsecsElapsed()) / 1e6;
        finish(repository->indexesBuilt(kDevice));
        indexesBuiltMs = static_cast<double>(opened.nsecsElapsed()) / 1e6;

        const QString bestFile = dir.path() + QStringLiteral("/best.db");
        sqlite3* copy = bench::openBare(file);
        bench::exec(copy, ("VACUUM INTO '" + bestFile.toStdString() + "'").c_str());
        sqlite3_close(copy);
        sqlite3* tuned = bench::openBare(bestFile);
        bench::exec(tuned, "CREATE INDEX IF NOT EXISTS best_target ON displacement (target_id, ts, sigma_x, sigma_y, x, y, r)");
        bench::exec(tuned, "CREATE INDEX IF NOT EXISTS best_time ON displacement (ts, target_id, sigma_x, sigma_y, x, y, r)");
        sqlite3_close(tuned);

        bare = std::make_unique<BareHistory>(file);
        best = std::make_unique<BareHistory>(bestFile);
    }
};

struct Query {
    FilterMethod method;
    qint64 startTs;
    qint64 endTs;
    qint64 bucketMs;
    std::optional<QString> target;
};

std::optional<std::string> bareTarget(const Query& q)
{
    return q.target ? std::optional<std::string>(q.target->toStdString()) : std::nullopt;
}

void checkSameRows(HistoryFiles& files, const std::vector<Query>& queries, const std::string& name)
{
    for (const Query& q : queries) {
        const auto store = finish(files.repository->queryTargetDisplacement(kDevice, q.endTs, q.method, q.bucketMs, kLimit,
                                                                            q.startTs, q.target));
        const auto bare = files.bare->query(q.endTs, q.method, q.bucketMs, kLimit, q.startTs, bareTarget(q));
        const auto best = files.best->query(q.endTs, q.method, q.bucketMs, kLimit, q.startTs, bareTarget(q));
        if (static_cast<std::size_t>(store.rows.size()) != bare.size() || bare.size() != best.size() || bare.empty()) {
            std::fprintf(stderr, "%s: store %lld rows, bare %zu, best %zu\n", name.c_str(),
                         static_cast<long long>(store.rows.size()), bare.size(), best.size());
            std::abort();
        }
    }
}

// One store, bare and best benchmark for a set of queries run one after the other.
void registerQueries(HistoryFiles& files, const std::string& name, std::vector<Query> queries, const Sizes& s,
                     std::vector<bench::RatioReporter::Row>& rows, double goal, double bestGoal)
{
    checkSameRows(files, queries, name);
    const auto configure = [&s](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (s.iterations > 0)
            b->Iterations(s.iterations);
    };
    configure(benchmark::RegisterBenchmark(("store/" + name).c_str(), [&files, queries](benchmark::State& state) {
        for (auto _ : state) {
            for (const Query& q : queries)
                benchmark::DoNotOptimize(finish(files.repository->queryTargetDisplacement(
                    kDevice, q.endTs, q.method, q.bucketMs, kLimit, q.startTs, q.target)));
        }
    }));
    for (const auto& [side, history] : {std::pair{"bare/", files.bare.get()}, std::pair{"best/", files.best.get()}}) {
        configure(benchmark::RegisterBenchmark((side + name).c_str(), [history, queries](benchmark::State& state) {
            std::vector<std::optional<std::string>> targets;
            for (const Query& q : queries)
                targets.push_back(bareTarget(q));
            for (auto _ : state) {
                for (std::size_t i = 0; i < queries.size(); ++i) {
                    const Query& q = queries[i];
                    benchmark::DoNotOptimize(history->query(q.endTs, q.method, q.bucketMs, kLimit, q.startTs, targets[i]));
                }
            }
        }));
    }
    rows.push_back({name, "store/" + name, "bare/" + name, "best/" + name, false, goal, bestGoal});
}

const char* methodName(FilterMethod method)
{
    switch (method) {
    case FilterMethod::none: return "none";
    case FilterMethod::average: return "average";
    case FilterMethod::max: return "max";
    case FilterMethod::min: return "min";
    case FilterMethod::first: return "first";
    case FilterMethod::last: return "last";
    }
    return "?";
}

// A fresh file in the store's layout, made by the store and let go again.
QString freshStoreFile(const QTemporaryDir& dir)
{
    const QString file = telemetryFile(dir.path());
    {
        TelemetryRepository repository(client::AppPaths(client::AppRoots{dir.path(), dir.path()}));
        (void)finish(repository.database(kDevice).userVersion());
        // The open's index check runs aside; its task ends before the file is let go,
        // else it may still wait for its answer when the program ends.
        finish(repository.indexesBuilt(kDevice));
        repository.closeDeviceDatabase(kDevice);
    }
    drain(file);
    return file;
}

// The files the native library's ingest is timed into.
enum class Layout {
    store,          // as the store makes it
    timeIndexOnly,  // the store's layout without the covering index
    native,         // the library's own tables, no index of the app's
};

const char* layoutSide(Layout layout)
{
    switch (layout) {
    case Layout::store: return "bare";
    case Layout::timeIndexOnly: return "ts-only";
    case Layout::native: return "native";
    }
    return "?";
}

const QString kInsert = QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");

QList<client::DisplacementHistory> recordChunks(const std::vector<bench::Reading>& readings)
{
    QList<client::DisplacementHistory> chunks;
    for (std::size_t begin = 0; begin < readings.size(); begin += bench::kChunk) {
        client::DisplacementHistory chunk;
        for (std::size_t i = begin; i < std::min(begin + bench::kChunk, readings.size()); ++i) {
            const bench::Reading& r = readings[i];
            const QString target = QString::fromStdString(r.target);
            qsizetype index = chunk.targetIds.indexOf(target);
            if (index < 0) {
                chunk.targetIds.append(target);
                index = chunk.targetIds.size() - 1;
            }
            chunk.rows.append({static_cast<qint32>(index), r.ts, r.sigmaX, r.sigmaY, r.x, r.y, r.r});
        }
        chunks.append(std::move(chunk));
    }
    return chunks;
}

void insertRecords(client::SqliteConnection& c, const client::DisplacementHistory& chunk)
{
    c.transaction([&] {
        client::SqliteStatement st = c.statement(kInsert);
        for (const client::DisplacementRow& row : chunk.rows) {
            st.bind(1, chunk.targetId(row));
            st.bind(2, row.ts);
            st.bind(3, row.sigmaX);
            st.bind(4, row.sigmaY);
            st.bind(5, row.x);
            st.bind(6, row.y);
            st.bind(7, row.r);
            st.run();
        }
    });
}

// Times `write` into a fresh file of the store's layout, opened by the store first.
template <typename Configure, typename Write>
void registerStoreWrite(const char* name, const Configure& configure, Write write)
{
    configure(benchmark::RegisterBenchmark(name, [write](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            QTemporaryDir dir;
            const QString file = freshStoreFile(dir);
            TelemetryRepository repository(client::AppPaths(client::AppRoots{dir.path(), dir.path()}));
            client::SqliteDatabase& db = repository.database(kDevice);
            (void)finish(db.userVersion());
            state.ResumeTiming();
            write(db);
            state.PauseTiming();
            finish(repository.indexesBuilt(kDevice));
            repository.closeDeviceDatabase(kDevice);
            drain(file);
            state.ResumeTiming();
        }
    }));
}

void registerWrites(const Sizes& s, std::vector<bench::RatioReporter::Row>& rows)
{
    const auto configure = [&s](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (s.iterations > 0)
            b->Iterations(s.iterations);
    };
    for (const bench::Order order : {bench::Order::byTime, bench::Order::byTarget}) {
        const std::string suffix = order == bench::Order::byTime ? "by time" : "by target";
        auto readings = std::make_shared<const std::vector<bench::Reading>>(
            bench::makeReadings(8, kStartMs, 30 * kDayMs, s.insertRows, order));
        const auto chunks = std::make_shared<const QList<QList<QVariantList>>>(bench::storeChunks(*readings));

        // The store's bulk writes against the same rows written bare into the same
        // layout: the generic one (a list of values per row) and a job that binds
        // typed rows to the kept statement.
        const auto records = std::make_shared<const QList<client::DisplacementHistory>>(recordChunks(*readings));
        registerStoreWrite(("store/insert " + suffix).c_str(), configure, [chunks](client::SqliteDatabase& db) {
            for (const auto& chunk : *chunks)
                (void)finish(db.executeBatch(kInsert, chunk));
        });
        registerStoreWrite(("store/insert typed " + suffix).c_str(), configure, [records](client::SqliteDatabase& db) {
            for (const auto& chunk : *records)
                finish(db.run([chunk](client::SqliteConnection& c) { insertRecords(c, chunk); }));
        });
        // The native library's ingest: into the store's layout, into the layout the
        // store had before the covering index, and into the library's own.
        for (const Layout layout : {Layout::store, Layout::timeIndexOnly, Layout::native}) {
            const std::string name = std::string(layoutSide(layout)) + "/insert " + suffix;
            configure(benchmark::RegisterBenchmark(name.c_str(), [readings, layout](benchmark::State& state) {
                for (auto _ : state) {
                    state.PauseTiming();
                    QTemporaryDir dir;
                    QString file;
                    if (layout == Layout::store) {
                        file = freshStoreFile(dir);
                    } else {
                        file = telemetryFile(dir.path());
                        QDir().mkpath(QFileInfo(file).absolutePath());
                    }
                    sqlite3* db = bench::openBare(file);
                    if (layout != Layout::store)
                        bench::makeNativeLayout(db);
                    if (layout == Layout::timeIndexOnly)
                        bench::exec(db, "CREATE INDEX displacement_ts ON displacement (ts)");
                    state.ResumeTiming();
                    bench::insertBare(db, *readings);
                    state.PauseTiming();
                    sqlite3_close(db);
                    state.ResumeTiming();
                }
            }));
        }
        rows.push_back({"bulk insert " + suffix, "store/insert " + suffix, "bare/insert " + suffix, "", true, 0.8, 0});
        rows.push_back({"bulk insert typed " + suffix, "store/insert typed " + suffix, "bare/insert " + suffix, "", true,
                        0.8, 0});
        rows.push_back({"ingest, covering index " + suffix, "bare/insert " + suffix, "ts-only/insert " + suffix, "", true,
                        0.5, 0});
        rows.push_back({"ingest, store vs own layout " + suffix, "bare/insert " + suffix, "native/insert " + suffix, "",
                        true, 0, 0});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "--growth-max=N": the largest file of the growth rows (1e6 unless given).
    qint64 growthMax = 1'000'000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--growth-max=", 13) == 0) {
            growthMax = std::atoll(argv[i] + 13);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    }
    const bool isShort = bench::initializeBenchmark(argc, argv);
    const Sizes s = sizes(isShort);
    std::vector<bench::RatioReporter::Row> rows;

    // A year of 8 targets, read in the middle of the year.
    HistoryFiles year(bench::makeReadings(8, kStartMs, kYearMs, s.yearRows));
    const qint64 end = kStartMs + kYearMs / 2;
    const QString target = QStringLiteral("T3");
    for (const int days : {30, 1}) {
        // One-hour buckets for a month, one-minute buckets for a day.
        const qint64 bucket = days == 1 ? 60'000 : 3'600'000;
        const qint64 start = end - days * kDayMs;
        for (const FilterMethod method : {FilterMethod::none, FilterMethod::average, FilterMethod::max,
                                          FilterMethod::min, FilterMethod::first, FilterMethod::last}) {
            const std::string name = std::string(methodName(method)) + ", " + std::to_string(days) + " d, one target";
            registerQueries(year, name, {{method, start, end, bucket, target}}, s, rows, 1.5, 2.0);
        }
        registerQueries(year, "none, " + std::to_string(days) + " d, all targets",
                        {{FilterMethod::none, start, end, bucket, std::nullopt}}, s, rows, 1.5, 2.0);
    }

    // 100 targets over 30 days, the chart of every target, one after the other.
    const qint64 manyStart = kStartMs;
    const qint64 manySpan = 30 * kDayMs;
    HistoryFiles many(bench::makeReadings(100, manyStart, manySpan, 100 * (manySpan / s.manyTargetsEvery)));
    std::vector<Query> eachTarget;
    for (int t = 0; t < 100; ++t)
        eachTarget.push_back({FilterMethod::none, manyStart, manyStart + manySpan, 3'600'000, QStringLiteral("T%1").arg(t)});
    registerQueries(many, "100 targets x 30 d, each target", eachTarget, s, rows, 2.0, 0);

    // The all-targets read as the file grows, beside the covering layout at each size.
    std::vector<std::unique_ptr<HistoryFiles>> growth;
    for (qint64 n = 10'000; n <= (isShort ? 10'000 : growthMax); n *= 10) {
        growth.push_back(std::make_unique<HistoryFiles>(bench::makeReadings(8, kStartMs, kYearMs, n)));
        registerQueries(*growth.back(), "growth, all targets, 30 d, " + std::to_string(n) + " rows",
                        {{FilterMethod::none, end - 30 * kDayMs, end, 3'600'000, std::nullopt}}, s, rows, 0, 2.0);
    }

    registerWrites(s, rows);

    bench::RatioReporter reporter(rows);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nFirst chart of a file without the app's indexes (goal: <= 1000 ms), indexes built beside it:\n");
    for (const HistoryFiles* files : {&year, &many})
        std::printf("  %10lld rows: first chart %8.1f ms, indexes built %9.1f ms\n",
                    static_cast<long long>(files->rowCount), files->firstChartMs, files->indexesBuiltMs);
    for (const auto& files : growth)
        std::printf("  %10lld rows: first chart %8.1f ms, indexes built %9.1f ms\n",
                    static_cast<long long>(files->rowCount), files->firstChartMs, files->indexesBuiltMs);
    benchmark::Shutdown();
    return 0;
}
