// One merge of 200 found instruments into the saved-instrument table, with the reload
// that follows it, through the discovery service on its real main database. Target:
// 50 ms per merge and reload.
//
//   quorvane_discovery_bench            the full run
//   quorvane_discovery_bench --short    a few iterations: proves it runs

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/config/connectivity_monitor.h"
#include "base/net/http_transport.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/device_discovery/device_discovery_service.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Times the way from a report of found instruments to the discovery service's announcement of its
// reloaded list. The benchmark builds the service, repository and database on a temporary folder
// and plugs in a source it can trigger by hand. Each round reports a fresh list, then processes
// events on this thread until devicesLoaded has fired.
constexpr int kFound = 200;

class QuietMonitor final : public app::ConnectivityMonitor {
public:
    QCoro::Task<app::ConnectivityList> checkConnectivity() override { co_return app::ConnectivityList{}; }
};

// Stands in for a network lookup: starting and stopping finish at once, and devices appear only
// when the bench calls report.
class BenchSource final : public client::DiscoveryService {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    void report(const QList<client::DiscoveredDevice>& devices) { _emitDevices(devices); }
};

// Awaits the task and then sets the flag, which must stay valid until that moment. An exception
// aborts the run, since the flag would otherwise stay false and finish would wait without end.
QCoro::Task<> drive(QCoro::Task<> task, bool* done)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "task failed: %s\n", e.what());
        std::abort();
    }
    *done = true;
}

// Runs a task to its end from ordinary code. The task starts at once and may finish without any
// event, so the flag is tested before the first wait.
void finish(QCoro::Task<> task)
{
    bool done = false;
    auto driver = drive(std::move(task), &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QList<client::DiscoveredDevice> foundList(int round)
{
    QList<client::DiscoveredDevice> list;
    for (int i = 0; i < kFound; ++i) {
        // The ids are the same in each round, WY0000 to WY0199, so later rounds meet instruments
        // already saved and the list stays at 200.
        client::DiscoveredDevice device(QStringLiteral("WY%1").arg(i, 4, 10, QLatin1Char('0')));
        // The round number changes the name, so each merge brings new values for the same ids.
        device.name = QStringLiteral("site %1 round %2").arg(i).arg(round);
        // The last part runs from 1 to 250: i = 199 gives 200, and the third part would first step
        // up at i = 250.
        device.ipAddress = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        device.port = 8080;
        device.model = i % 2 ? QStringLiteral("M7") : QStringLiteral("T8L");
        list.append(device);
    }
    return list;
}

void MergeAndReload(benchmark::State& state)
{
    QTemporaryDir dir;
    client::Clock& clock = client::Clock::system();
    client::SharedNetworkSettings settings;
    client::HttpTransport transport(clock);
    client::WyApiClient api(transport, settings, clock);
    client::AppPaths paths(client::AppRoots{dir.path(), dir.path()});
    client::DeviceDatabase database(paths);
    client::WyDeviceRepository repository(database, api, paths, settings.get(), clock);
    QuietMonitor monitor;
    client::DiscoverySources sources;
    auto owned = std::make_unique<BenchSource>();
    // Ownership moves on into the service, so this plain pointer is good only while the service
    // lives.
    BenchSource* source = owned.get();
    sources.mdnsLookup = std::move(owned);
    client::DeviceDiscoveryService service(std::move(sources), repository, monitor, clock);
    int reloads = 0;
    qsizetype listed = 0;
    QObject::connect(&service, &client::DeviceDiscoveryService::devicesLoaded,
                     [&](const QList<client::DiscoveredDevice>& list) {
                         ++reloads;
                         listed = list.size();
                     });
    finish(service.startDiscovery());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto list = foundList(++round);
        // Read before the report, so a reload announced within report itself is counted too.
        const int before = reloads;
        state.ResumeTiming();
        source->report(list);
        while (reloads == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Looks at the last list announced; it would be longer than 200 if rounds added instruments
    // instead of updating them.
    if (listed != kFound) {
        std::fprintf(stderr, "listed %lld instruments, expected %d\n", static_cast<long long>(listed), kFound);
        std::abort();
    }
    service.dispose();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    auto* bench = benchmark::RegisterBenchmark("DiscoveryMerge200AndReload", MergeAndReload);
    bench->Unit(benchmark::kMillisecond);
    if (isShort)
        bench->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
