// Export speed and memory: a generated telemetry database of 10 targets to CSV and
// XLSX with all five value columns, through the library's export job.
//  - CSV rows/s beside a plain sequential write of the same bytes ("vs_plain_write":
//    the plain write's time over the export's; the aim is at least 0.5), and beside
//    reading the same rows from SQLite alone ("vs_bare_read"), the floor under it.
//  - XLSX rows/s and the peak resident memory of a process doing only that export,
//    for a tenth of the rows and for all of them (the aim: the same).
// --short: 20,000 rows instead of 1,000,000, so it runs with the tests.

#include "export_job.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kTargets = 10;
int gRows = 1000000;
fs::path gRoot;

std::string dbFolder() { return (gRoot / "databases" / "dev").string(); }
std::string documents() { return (gRoot / "documents").string(); }

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void makeDatabase()
{
    fs::create_directories(dbFolder());
    fs::create_directories(documents());
    sqlite3* db = nullptr;
    check(sqlite3_open((dbFolder() + "/telemetry.db").c_str(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL;"
                       "CREATE TABLE displacement (target_id varchar NOT NULL, ts bigint NOT NULL,"
                       " sigma_x real NOT NULL, sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL,"
                       " r real NOT NULL, filtered boolean NOT NULL, inserted boolean NOT NULL,"
                       " CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts));"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)", -1, &st, nullptr),
          db);
    for (int i = 0; i < gRows; ++i) {
        const std::string target = "target-" + std::to_string(i % kTargets);
        sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, 1700000000000LL + 100LL * i);
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_double(st, 3 + c, (i % 977) * 0.0137 - c * 1.25);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // The App adds this index to every telemetry file it opens; exports read through it.
    check(sqlite3_exec(db,
                       "CREATE INDEX displacement_target_values ON displacement"
                       " (target_id, ts, sigma_x, sigma_y, x, y, r)",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_close(db);
}

bindings::ExportRequest request(bindings::ExportFormat format, int targets, const std::string& name)
{
    bindings::ExportRequest r;
    r.format = format;
    r.fields = {.deltaX = true, .deltaY = true, .x = true, .y = true, .r = true};
    r.dbPath = dbFolder();
    r.outputPath = documents() + "/" + name;
    for (int t = 0; t < targets; ++t)
        r.targetIds.push_back("target-" + std::to_string(t));
    return r;
}

std::int64_t runExport(const bindings::ExportRequest& r)
{
    fs::remove(r.outputPath);
    wydata::ExportJob job(r, {(gRoot / "databases").string(), documents()});
    while (!job.step(1 << 30, std::chrono::hours(1))) {
    }
    job.finish();
    return job.done();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The rows alone, read the way the export reads them: the floor under any export.
double readOnlySeconds()
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((dbFolder() + "/telemetry.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
                             " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts",
                             -1, &st, nullptr),
          db);
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int t = 0; t < kTargets; ++t) {
        const std::string target = "target-" + std::to_string(t);
        sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, INT64_MIN);
        sqlite3_bind_int64(st, 3, INT64_MAX);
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
    return std::chrono::duration<double>(elapsed).count();
}

void BM_ExportCsv(benchmark::State& state)
{
    const auto r = request(bindings::ExportFormat::csv, kTargets, "bench.csv");
    double exportSeconds = 0;
    double plainSeconds = 0;
    double readSeconds = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows += runExport(r);
        exportSeconds += seconds(std::chrono::steady_clock::now() - start);

        state.PauseTiming();
        std::vector<char> bytes(fs::file_size(r.outputPath));
        std::ifstream(r.outputPath, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string plain = documents() + "/plain.csv";
        const auto plainStart = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        for (std::size_t at = 0; at < bytes.size(); at += 1 << 20)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(1 << 20, bytes.size() - at), f);
        std::fclose(f);
        plainSeconds += seconds(std::chrono::steady_clock::now() - plainStart);
        fs::remove(plain);
        readSeconds += readOnlySeconds();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["vs_plain_write"] = plainSeconds / exportSeconds;
    state.counters["vs_bare_read"] = readSeconds / exportSeconds;
}

// In a child of its own, so its peak memory is that export's alone.
void BM_ExportXlsx(benchmark::State& state)
{
    const int targets = static_cast<int>(state.range(0));
    const auto r = request(bindings::ExportFormat::xlsx, targets, "bench.xlsx");
    double peakMb = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0)
            _exit(runExport(r) > 0 ? 0 : 1);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        peakMb = std::max(peakMb, usage.ru_maxrss / 1024.0);
        rows += static_cast<std::int64_t>(gRows) * targets / kTargets;
    }
    state.counters["rows"] = static_cast<double>(gRows) * targets / kTargets;
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = peakMb;
}

}  // namespace

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportXlsx)->Arg(1)->Arg(kTargets)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    if (bench::initializeBenchmark(argc, argv))
        gRows = 20000;
    char dir[] = "/tmp/quorvane-export-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    gRoot = dir;
    makeDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(gRoot);
    return 0;
}
