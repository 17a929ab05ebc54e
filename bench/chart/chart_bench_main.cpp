// The chart holder's two costs. A live update with full buffers (8 targets of 3000
// points) through to the new series: the holder's update, then what the chart does
// with the new state (the shown target's points newest first into the X and Y line
// series of a chart). Target: 8 ms. A history load of a 30-day window from a store
// of 1 million rows, through the holder to the announced rows, beside the bare
// SQLite query on the same file. Target: 2x the bare query.
//
//   quorvane_chart_bench            full sizes; run a release build
//   quorvane_chart_bench --short    small sizes and a few iterations: proves it runs

#include "bare_history.h"
#include "ratio_reporter.h"
#include "store_bench_data.h"

#include "base/config/connectivity_monitor.h"
#include "base/secure_store.h"
#include "services/app_services.h"
#include "state/measurement_chart_bloc.h"
#include "store/telemetry_repository.h"
#include "support/settable_login_state.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using client::ChartQueryData1;
using client::FilterMethod;
using client::Json;
using client::MeasurementChartBloc;
using client::MeasurementChartState;

constexpr qint64 kStartMs = 1'704'067'200'000;  // 2024-01-01 00:00 UTC
constexpr qint64 kDayMs = 86'400'000;
constexpr int kTargets = 8;
const QString kDevice = QStringLiteral("BENCH01");

struct Sizes {
    qint64 historyRows;  // 8 targets over 30 days
    int iterations;      // 0: as many as the library needs
};

Sizes sizes(bool isShort)
{
    return isShort ? Sizes{40'000, 3} : Sizes{1'000'000, 0};
}

// Keeps nothing despite its name: writes and removals report success, yet a read finds no value
// even after a write.
class MemorySecureStore final : public client::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// Answers with an empty list at once, without asking the system for its connections.
class QuietMonitor final : public app::ConnectivityMonitor {
public:
    QCoro::Task<app::ConnectivityList> checkConnectivity() override { co_return app::ConnectivityList{}; }
};

// The run's services on a temporary folder, with nothing that reaches outside.
struct BenchServices {
    // The order of the members matters. They are destroyed from the last to the first, so the
    // services go before the login, monitor and secure store whose addresses they were given, and
    // the folder is deleted last.
    QTemporaryDir dir;
    MemorySecureStore secure;
    QuietMonitor monitor;
    client::SettableLoginState login;
    std::unique_ptr<client::AppServices> services;

    BenchServices()
    {
        client::AppServicesOptions options;
        options.roots = client::AppRoots{dir.path(), dir.path()};
        options.secureStore = &secure;
        options.monitor = &monitor;
        options.login = &login;
        services = std::make_unique<client::AppServices>(options);
    }
};

// What the chart does with a new state: the shown target's points, newest first,
// into the two series.
struct ChartStandIn {
    QChart chart;
    // addSeries in the constructor hands both series to the chart, which deletes them, so they
    // need no delete here.
    QLineSeries* x = new QLineSeries;
    QLineSeries* y = new QLineSeries;
    // Must be one of the names liveUpdate makes, T0 to T7; with another name the lookup in draw
    // gives an empty list and both series stay empty.
    QString target = QStringLiteral("T0");

    ChartStandIn()
    {
        chart.addSeries(x);
        chart.addSeries(y);
    }

    void draw(const MeasurementChartState& state)
    {
        // This local list has to live as long as rows, which holds pointers into it.
        const QList<client::DisplacementPoint> points = state.chartData.value(target);
        std::vector<const client::DisplacementPoint*> rows;
        rows.reserve(static_cast<std::size_t>(points.size()));
        for (const auto& point : points)
            rows.push_back(&point);
        // Sorting pointers avoids moving whole points, and the stable sort keeps points with equal
        // times in the order they came.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto* a, const auto* b) { return a->timestampMs > b->timestampMs; });
        QList<QPointF> xs;
        QList<QPointF> ys;
        xs.reserve(points.size());
        ys.reserve(points.size());
        for (const auto* row : rows) {
            const auto t = static_cast<qreal>(row->timestampMs);
            // A missing sigma becomes NaN rather than being skipped, so both lists keep one entry
            // for each row at the same time.
            xs.append(QPointF(t, row->sigmaX.value_or(qQNaN())));
            ys.append(QPointF(t, row->sigmaY.value_or(qQNaN())));
        }
        // One replace changes the whole series with one signal, where appending would signal for
        // each point.
        x->replace(xs);
        y->replace(ys);
    }
};

// Builds one update holding a point for each target, all at the same time. The value follows the
// last three digits of ts plus the target's number: digits 250 give target 3 a sigmaX of 250 / 100
// + 3 = 5.5 and a sigmaY of -5.5.
Json liveUpdate(qint64 ts)
{
    Json items = Json::array();
    for (int t = 0; t < kTargets; ++t) {
        const double v = static_cast<double>(ts % 1000) / 100.0 + t;
        items.push_back(Json{{"targetId", "T" + std::to_string(t)}, {"ts", ts}, {"sigmaX", v}, {"sigmaY", -v}});
    }
    return Json{{"Displacements", std::move(items)}};
}

void LiveUpdate(benchmark::State& state, bool draw)
{
    BenchServices services;
    MeasurementChartBloc bloc(client::AppPaths(services.services->roots()), services.services->clock());
    // The fill and the timed loop share this counter, which grows by 1 ms an update, so no time
    // comes twice and each new point is later than those before it.
    qint64 ts = kStartMs;
    for (qsizetype i = 0; i < MeasurementChartBloc::kMaxLivePoints; ++i)
        bloc.add(client::DisplacementUpdateData{liveUpdate(++ts)});
    ChartStandIn chart;
    // Connected after the fill, so the filling updates are not drawn.
    if (draw)
        QObject::connect(&bloc, &MeasurementChartBloc::stateChanged, &bloc,
                         [&chart](const MeasurementChartState& s) { chart.draw(s); });
    for (auto _ : state) {
        // Making the JSON is not part of the measured cost, so the clock stands still for it and
        // the update is then moved into the bloc.
        state.PauseTiming();
        client::DisplacementUpdateData update{liveUpdate(++ts)};
        state.ResumeTiming();
        bloc.add(std::move(update));
    }
    // No events are processed between the loop and this check, so it relies on add having applied
    // the update, and on the chart having been drawn, by the time add returns.
    if (bloc.state().chartData.value(QStringLiteral("T0")).size() != MeasurementChartBloc::kMaxLivePoints
        || (draw && chart.x->count() != MeasurementChartBloc::kMaxLivePoints)) {
        std::fprintf(stderr, "live update: the buffers are not full\n");
        std::abort();
    }
    bloc.close();
}

// A store of 8 targets over 30 days, as the native library fills it, opened by the
// store (which adds its indexes).
struct HistoryStore {
    // Declared first, so the temporary folder outlasts the bloc and the bare reader that use the
    // file in it.
    BenchServices services;
    std::unique_ptr<MeasurementChartBloc> bloc;
    std::unique_ptr<bench::BareHistory> bare;

    explicit HistoryStore(qint64 rows)
    {
        const client::AppPaths paths(services.services->roots());
        const QString file = paths.getDatabasePath(kDevice) + QStringLiteral("/telemetry.db");
        // SQLite creates a missing file but not the folders above it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        sqlite3* native = bench::openBare(file);
        bench::makeNativeLayout(native);
        bench::insertBare(native, bench::makeReadings(kTargets, kStartMs, 30 * kDayMs, rows));
        // The writing connection is closed before the bloc and the bare reader are made.
        sqlite3_close(native);
        bloc = std::make_unique<MeasurementChartBloc>(paths, services.services->clock());
        bare = std::make_unique<bench::BareHistory>(file);
    }

    ~HistoryStore()
    {
        // This body runs before the members are destroyed: first the bloc is closed, then the
        // device's database, and the folder holding the file goes last.
        bloc->close();
        client::TelemetryRepository(client::AppPaths(services.services->roots())).closeDeviceDatabase(kDevice);
    }

    // One query through the holder, until its rows are announced.
    qsizetype load(const ChartQueryData1& query)
    {
        // Stays at -1 until a state with history rows arrives. States without rows are passed
        // over, so the query must match at least one row or the loop below does not end.
        qsizetype rows = -1;
        const auto listening = QObject::connect(bloc.get(), &MeasurementChartBloc::stateChanged, bloc.get(),
                                                [&rows](const MeasurementChartState& s) {
                                                    if (!s.historyData.isEmpty())
                                                        rows = s.historyData.size();
                                                });
        bloc->add(client::UpdateChartQuery{query, kDevice});
        // The count is tested before waiting, so rows announced within add end the load without
        // waiting for another event.
        while (rows < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The lambda refers to the local rows, and the bloc outlives this call, so the connection
        // must not stay.
        QObject::disconnect(listening);
        return rows;
    }
};

struct HistoryCase {
    const char* name;
    FilterMethod method;
    qint64 bucketMs;
};

ChartQueryData1 monthOf(const HistoryCase& c)
{
    ChartQueryData1::Options options;
    // The bare queries in registerHistory name this target by a literal of their own; change them
    // together.
    options.targetId = QStringLiteral("T3");
    options.filterMethod = c.method;
    options.groupTime = c.bucketMs;
    // Both ends are fixed dates matching the stored readings; a window counted back from the
    // present would miss them.
    return ChartQueryData1(client::MeasurementType::displacement, QDateTime::fromMSecsSinceEpoch(kStartMs + 30 * kDayMs),
                           false, std::chrono::days(30), QDateTime::fromMSecsSinceEpoch(kStartMs), options);
}

// Checks each case once untimed, then registers it twice, through the bloc and bare, and adds the
// row that ties the two names together.
void registerHistory(HistoryStore& store, const Sizes& s, std::vector<bench::RatioReporter::Row>& rows)
{
    const auto configure = [&s](benchmark::internal::Benchmark* b) {
        // Real time includes the waiting in load, which this thread's CPU time would leave out.
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (s.iterations > 0)
            b->Iterations(s.iterations);
    };
    // The bucket is one hour, so 30 days hold 30 * 86'400'000 / 3'600'000 = 720 of them.
    for (const HistoryCase c : {HistoryCase{"30 d, one target, none", FilterMethod::none, 3'600'000},
                                HistoryCase{"30 d, one target, average", FilterMethod::average, 3'600'000}}) {
        const ChartQueryData1 query = monthOf(c);
        const auto bareRows = store.bare->query(query.endTime().toMSecsSinceEpoch(), c.method, c.bucketMs,
                                                query.maxDataCount(), query.startTime().toMSecsSinceEpoch(), "T3");
        // The bare result is tested for emptiness first because load would not return for a query
        // without rows. Only the row counts are compared, not the values.
        if (bareRows.empty() || static_cast<std::size_t>(store.load(query)) != bareRows.size()) {
            std::fprintf(stderr, "%s: the holder and the bare query disagree\n", c.name);
            std::abort();
        }
        const std::string name = c.name;
        // The query is captured by copy since it ends with this pass of the loop, while the
        // benchmark runs later from main.
        configure(benchmark::RegisterBenchmark(("chart/" + name).c_str(), [&store, query](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(store.load(query));
        }));
        configure(benchmark::RegisterBenchmark(("bare/" + name).c_str(), [&store, query, c](benchmark::State& state) {
            const std::optional<std::string> target("T3");
            for (auto _ : state)
                benchmark::DoNotOptimize(store.bare->query(query.endTime().toMSecsSinceEpoch(), c.method, c.bucketMs,
                                                           query.maxDataCount(),
                                                           query.startTime().toMSecsSinceEpoch(), target));
        }));
        // The names must be the ones registered above, and 2.0 is the target ratio.
        rows.push_back({"history " + name, "chart/" + name, "bare/" + name, "", false, 2.0, 0});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication, which reads it when it is built; a platform already chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    const Sizes s = sizes(isShort);

    for (const bool draw : {false, true}) {
        auto* b = benchmark::RegisterBenchmark(draw ? "live/update to series" : "live/update",
                                               [draw](benchmark::State& state) { LiveUpdate(state, draw); });
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        // Live updates get ten times the iterations of a history load, 30 in a short run.
        if (s.iterations > 0)
            b->Iterations(s.iterations * 10);
    }

    // Filled before any benchmark runs, and declared after app so that it is destroyed while the
    // application still exists.
    HistoryStore store(s.historyRows);
    std::vector<bench::RatioReporter::Row> rows;
    registerHistory(store, s, rows);

    bench::RatioReporter reporter(rows);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
