// Export speed and memory: a generated telemetry database of 10 targets, one reading
// a second each, exported with all five value columns through the library's export
// job (the flush to the disk and the rename included).
//  - CSV of 1,000,000 rows beside reading the same rows from SQLite alone in the same
//    run (step and column reads, no formatting): "over_bare_read", the export's time
//    over the read's (the shortest of five runs each), must stay at or below 1.5; and
//    beside Debian's `sqlite3 -csv` dumping the same query ("over_sqlite3_csv";
//    absent without the program).
//  - XLSX rows/s and the peak resident memory of a process doing only that export, at
//    1,000,000 and 4,000,000 rows (the aim: the same peak at both).
// --short: 20,000 and 80,000 rows, so it runs with the tests.

#include "export_job.h"

#include "bench_args.h"
#include "native_bridge/telemetry_schema.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTargets = 10;
constexpr std::int64_t kFirstTs = 1700000000000;
std::int64_t gCsvRows = 1000000;
std::int64_t gXlsxRows[2] = {1000000, 4000000};
fs::path gRoot;

std::string dbFolder() { return (gRoot / "databases" / "dev").string(); }
std::string dbFile() { return dbFolder() + "/telemetry.db"; }
std::string documents() { return (gRoot / "documents").string(); }
std::string targetId(int t) { return "target-" + std::to_string(t); }
// The last time of the first `rows` rows: each target has one reading a second.
std::int64_t lastTs(std::int64_t rows) { return kFirstTs + (rows / kTargets - 1) * 1000; }

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// The readings of the largest case, in the App's tables and indexes.
void makeDatabase(std::int64_t rows)
{
    fs::create_directories(dbFolder());
    fs::create_directories(documents());
    sqlite3* db = nullptr;
    check(sqlite3_open(dbFile().c_str(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, bindings::telemetry_schema::kCreateDisplacement, nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)", -1, &st, nullptr),
          db);
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::string target = targetId(static_cast<int>(i % kTargets));
        sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, kFirstTs + 1000 * (i / kTargets));
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_double(st, 3 + c, static_cast<double>(i % 977) * 0.0137 - c * 1.25);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    for (const auto& index : bindings::telemetry_schema::kIndexes)
        check(sqlite3_exec(db, index.statement, nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

bindings::ExportRequest request(bindings::ExportFormat format, std::int64_t rows, const std::string& name)
{
    bindings::ExportRequest r;
    r.format = format;
    r.fields = {.deltaX = true, .deltaY = true, .x = true, .y = true, .r = true};
    r.dbPath = dbFolder();
    r.outputPath = documents() + "/" + name;
    for (int t = 0; t < kTargets; ++t)
        r.targetIds.push_back(targetId(t));
    r.startTime = kFirstTs;
    r.endTime = lastTs(rows);
    return r;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::int64_t runExport(const bindings::ExportRequest& r)
{
    fs::remove(r.outputPath);
    wydata::ExportJob job(r, {(gRoot / "databases").string(), documents()});
    while (!job.step(std::chrono::hours(1))) {
    }
    job.finish();
    return job.done();
}

// The rows alone, read with the export's statement: the floor under any export.
double bareReadSeconds(std::int64_t rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(dbFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
                             " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts",
                             -1, &st, nullptr),
          db);
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int t = 0; t < kTargets; ++t) {
        const std::string target = targetId(t);
        sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, kFirstTs);
        sqlite3_bind_int64(st, 3, lastTs(rows));
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += static_cast<double>(sqlite3_column_int64(st, 0));
            for (int c = 1; c <= 5; ++c)
                sum += sqlite3_column_double(st, c);
        }
        sqlite3_reset(st);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return seconds(elapsed);
}

// `sqlite3 -csv` writing the same rows, target by target, into a file; negative
// when the program is missing or fails.
double sqliteCsvSeconds(std::int64_t rows)
{
    std::string sql;
    for (int t = 0; t < kTargets; ++t) {
        sql += "SELECT target_id, ts, sigma_x, sigma_y, x, y, r FROM displacement WHERE target_id = '" + targetId(t) +
               "' AND ts >= " + std::to_string(kFirstTs) + " AND ts <= " + std::to_string(lastTs(rows)) +
               " ORDER BY ts;";
    }
    const std::string out = documents() + "/sqlite3.csv";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = "sqlite3";
    std::string csv = "-csv";
    std::string file = dbFile();
    char* argv[] = {program.data(), csv.data(), file.data(), sql.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    fs::remove(out);
    return elapsed;
}

// The shortest of several runs of each, as the one least disturbed by the rest of
// the machine.
void BM_ExportCsv(benchmark::State& state)
{
    const auto r = request(bindings::ExportFormat::csv, gCsvRows, "bench.csv");
    double exportSeconds = 1e9;
    double readSeconds = 1e9;
    double dumpSeconds = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t rows = runExport(r);
        exportSeconds = std::min(exportSeconds, seconds(std::chrono::steady_clock::now() - start));
        state.PauseTiming();
        if (rows != gCsvRows) {
            state.SkipWithError("the export wrote another number of rows");
            return;
        }
        readSeconds = std::min(readSeconds, bareReadSeconds(gCsvRows));
        const double dump = sqliteCsvSeconds(gCsvRows);
        dumpSeconds = dump < 0 || dumpSeconds < 0 ? -1 : std::min(dumpSeconds, dump);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(gCsvRows);
    state.counters["rows_per_s"] = static_cast<double>(gCsvRows) / exportSeconds;
    state.counters["export_s"] = exportSeconds;
    state.counters["bare_read_s"] = readSeconds;
    state.counters["over_bare_read"] = exportSeconds / readSeconds;
    if (dumpSeconds > 0)
        state.counters["over_sqlite3_csv"] = exportSeconds / dumpSeconds;
}

// In a child of its own, so its peak memory is that export's alone.
void BM_ExportXlsx(benchmark::State& state)
{
    const std::int64_t wanted = gXlsxRows[state.range(0)];
    const auto r = request(bindings::ExportFormat::xlsx, wanted, "bench.xlsx");
    double peakMb = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0)
            _exit(runExport(r) == wanted ? 0 : 1);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
        rows += wanted;
    }
    state.counters["rows"] = static_cast<double>(wanted);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peakMb;
}

}  // namespace

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExportXlsx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    if (bench::initializeBenchmark(argc, argv)) {
        gCsvRows = 20000;
        gXlsxRows[0] = 20000;
        gXlsxRows[1] = 80000;
    }
    char dir[] = "/tmp/quorvane-export-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    gRoot = dir;
    makeDatabase(std::max(gCsvRows, gXlsxRows[1]));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(gRoot);
    return 0;
}
