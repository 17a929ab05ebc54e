// Sync ingest: 200,000 readings in pages of 5000 from memory into a fresh telemetry
// database through the library's store (one transaction per page, the coverage
// merged each time), beside a bare SQLite insert loop into the same table and
// indexes with the same transactions ("vs_bare_insert": the bare loop's time over
// the store's; the aim is at least 0.5). One more run fetches a page of 5000 over
// loopback from a canned server, for the per-page cost of the request and its JSON.
// --short: 20,000 readings.

#include "instrument_history.h"
#include "native_bridge/telemetry_schema.h"
#include "sync_store.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times two separate paths with generated readings. The ingest benchmark writes the same in-memory
// pages through the store and through a plain SQLite loop, each run in its own folder under gRoot,
// and turns the two times into a ratio. The loopback benchmark starts a small socket server on its
// own thread and times a client fetching one prepared page from it. main sets gRecords and gRoot
// before the benchmarks run, since the ingest path reads both, and removes the folder afterwards.
constexpr int kPage = 5000;
int gRecords = 200000;
fs::path gRoot;

std::vector<std::vector<wydata::HistoryRecord>> pages()
{
    std::vector<std::vector<wydata::HistoryRecord>> out;
    for (int i = 0; i < gRecords; ++i) {
        // Opens a new page at i = 0, 5000, 10000 and so on, so out.back() below has a page to add
        // to from the first record.
        if (i % kPage == 0)
            out.emplace_back();
        // Timestamps rise by one second a record, so a page's first and last records bound its
        // time range; i = 5000 gets 1700005000000.
        out.back().push_back({"target-1", 1700000000000LL + 1000LL * i, i * 0.001, -i * 0.002, 1.5, 2.5, 0.5,
                              i % 2 == 0, false});
    }
    return out;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double bareInsertSeconds(const std::vector<std::vector<wydata::HistoryRecord>>& data, const fs::path& folder)
{
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    sqlite3_open((folder / "telemetry.db").c_str(), &db);
    // The table and indexes the store makes, from the same statements.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The table has to exist before the indexes are made on it and before the INSERT is prepared
    // against it.
    sqlite3_exec(db, bindings::telemetry_schema::kCreateDisplacement, nullptr, nullptr, nullptr);
    for (const auto& index : bindings::telemetry_schema::kIndexes)
        sqlite3_exec(db, index.statement, nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // No column list is given, so the nine bindings below must follow the table's column order.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& page : data) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& r : page) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying, which works because the
            // page outlives the step that reads it.
            sqlite3_bind_text(st, 1, r.targetId.c_str(), static_cast<int>(r.targetId.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, r.ts);
            sqlite3_bind_double(st, 3, r.sigmaX);
            sqlite3_bind_double(st, 4, r.sigmaY);
            sqlite3_bind_double(st, 5, r.x);
            sqlite3_bind_double(st, 6, r.y);
            sqlite3_bind_double(st, 7, r.r);
            sqlite3_bind_int(st, 8, r.filtered);
            sqlite3_bind_int(st, 9, r.inserted);
            sqlite3_step(st);
            // A stepped statement must be reset before it can take new bindings for the next row.
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read before the finalize and close, so neither counts in the bare time.
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so this
    // comes first.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return elapsed;
}

void BM_SyncIngest(benchmark::State& state)
{
    const auto data = pages();
    double storeSeconds = 0;
    double bareSeconds = 0;
    int run = 0;
    for (auto _ : state) {
        // The run number gives each iteration a new folder, so no run writes over rows left by an
        // earlier one.
        const fs::path folder = gRoot / ("store-" + std::to_string(run));
        const auto start = std::chrono::steady_clock::now();
        wydata::SyncStore store(folder);
        // The range passed starts at the first record of all the data, not of the page, so it
        // grows with each write: the third page passes 1700000000000 to 1700014999000.
        for (const auto& page : data)
            (void)store.writePage("target-1", page, wydata::TimeRange{data.front().front().ts, page.back().ts});
        storeSeconds += seconds(std::chrono::steady_clock::now() - start);
        // The bare loop runs inside the iteration but outside the benchmark's own clock, so it
        // doesn't lower records_per_s.
        state.PauseTiming();
        bareSeconds += bareInsertSeconds(data, gRoot / ("bare-" + std::to_string(run)));
        ++run;
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(gRecords) * run, benchmark::Counter::kIsRate);
    // Above 1 means the store was faster; 2 s bare against 4 s in the store gives 0.5.
    state.counters["vs_bare_insert"] = bareSeconds / storeSeconds;
}

// A server on loopback that answers every request with one canned page.
class CannedServer {
public:
    explicit CannedServer(std::string reply) : _reply(std::move(reply))
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_fd, 16);
        // The port was left at zero, so the system picks a free one and getsockname reads back
        // which.
        socklen_t length = sizeof address;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            while (!_stop) {
                const int client = ::accept(_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                char buffer[65536];
                std::string in;
                // The blank line that ends the headers may arrive split across reads, so the
                // search covers all the bytes gathered so far.
                while (in.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    in.append(buffer, static_cast<std::size_t>(n));
                }
                (void)!::send(client, _reply.data(), _reply.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    ~CannedServer()
    {
        _stop = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        // The shutdown above wakes a blocked accept, which lets the thread return; destroying a
        // thread that is still joinable would end the program.
        _thread.join();
    }

    std::uint16_t port = 0;

private:
    std::string _reply;
    int _fd = -1;
    std::atomic<bool> _stop = false;
    std::thread _thread;
};

void BM_PageOverLoopback(benchmark::State& state)
{
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < kPage; ++i)
        records.push_back({{"targetId", "target-1"}, {"ts", 1700000000000LL + 1000LL * i}, {"sigmaX", i * 0.001},
                           {"sigmaY", -i * 0.002}, {"x", 1.5}, {"y", 2.5}, {"r", 0.5}, {"filtered", false},
                           {"inserted", false}});
    // Serialized once, outside the timed loop, and its byte size becomes the Content-Length.
    const std::string body =
        nlohmann::json{{"code", "200"}, {"msg", "success"}, {"data", {{"records", records}, {"hasMore", false}}}}.dump();
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    wydata::InstrumentHistory history("http://127.0.0.1:" + std::to_string(server.port), 10000);
    for (auto _ : state) {
        const auto page = history.page({.targetId = "target-1", .startTs = 0, .endTs = INT64_MAX});
        benchmark::DoNotOptimize(page.records.size());
    }
    state.counters["page_bytes"] = static_cast<double>(body.size());
}

}  // namespace

BENCHMARK(BM_SyncIngest)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Real time is used because the server thread's work and the waits on the socket don't show in the
// benchmark thread's CPU time.
BENCHMARK(BM_PageOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (bench::initializeBenchmark(argc, argv))
        gRecords = 20000;
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char dir[] = "/tmp/quorvane-sync-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    gRoot = dir;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(gRoot);
    return 0;
}
