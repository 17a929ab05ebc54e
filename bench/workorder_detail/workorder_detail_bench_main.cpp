// The work-order detail, offscreen: a detail of 500 events (half of them comments, a
// tenth with an attachment) and 100 references opened, expanded to every event and
// laid out. Target: 100 ms.
//
//   quorvane_workorder_detail_bench            full size; run a release build
//   quorvane_workorder_detail_bench --short    a small detail: proves it runs
//
// The page's own load has no platform to reach (a loopback address nobody listens
// on, nobody logged in), so what is measured is the drawing of the detail it was
// opened with.

#include "base/network_settings.h"
#include "services/app_services.h"
#include "ui/pages/workorder/workorder_detail_events.h"
#include "ui/pages/workorder/workorder_detail_page.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// One detail is built in memory before timing starts, and each iteration opens a new page on it,
// expands its events, shows it and forces the layout at once instead of waiting for an event loop.
// The sizes here are read when the benchmark body runs, so main has to shrink them for a short run
// before it starts the benchmarks.
int gEvents = 500;
int gRefs = 100;

cloud::WorkorderUserInfo person(int n)
{
    cloud::WorkorderUserInfo user;
    user.userId = QStringLiteral("u-%1").arg(n);
    user.displayName = QStringLiteral("Engineer %1").arg(n);
    user.email = QStringLiteral("engineer%1@example.com").arg(n);
    return user;
}

// The ids agree with each other: the assignees are u-0 to u-9, the creator is u-0, and each
// event's actor is u-(i % 10), so every actor is also an assignee.
cloud::WorkorderView detail()
{
    cloud::WorkorderView view;
    view.workorder.id = QStringLiteral("wo-1");
    view.workorder.title = QStringLiteral("Check the deck instrument after the storm");
    view.workorder.status = QStringLiteral("PROCESSING");
    view.workorder.createdBy = QStringLiteral("u-0");
    for (int i = 0; i < 10; ++i)
        view.assignees.append(person(i));
    const char* types[] = {"USER", "PROJECT", "POINT", "DEVICE", "ALARM"};
    const char* roles[] = {"ASSIGNEE", "RELATED", "RELATED", "RELATED", "COLLABORATOR"};
    // Role and type share the index i % 5, so they come in five fixed pairs: reference 5 is again
    // an ASSIGNEE of type USER. The number is padded to 12 digits, so 7 ends the id as
    // 000000000007.
    for (int i = 0; i < gRefs; ++i)
        view.refs.append({QString::fromLatin1(roles[i % 5]), QString::fromLatin1(types[i % 5]),
                          QStringLiteral("e0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))});
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1767005100000LL);
    for (int i = 0; i < gEvents; ++i) {
        cloud::WorkorderEvent event;
        event.id = QStringLiteral("ev-%1").arg(i);
        // Events are a minute apart in rising order; the LL keeps the product in 64 bits.
        event.createTime = start.addSecs(60LL * i);
        event.actorUserId = QStringLiteral("u-%1").arg(i % 10);
        // Even events are comments, and those divisible by ten carry an attachment: 0, 10 and so
        // on to 490, which is 50 of 500.
        if (i % 2 == 0) {
            event.eventType = QStringLiteral("COMMENT");
            event.comment = QStringLiteral("Bolts of span %1 checked and tightened; the reading is back in range.").arg(i);
            if (i % 10 == 0)
                event.attachment = cloud::WorkorderAttachmentInfo{QStringLiteral("att-%1").arg(i),
                                                                  QStringLiteral("photo-%1.jpg").arg(i)};
        } else {
            // Only odd numbers get here. Multiples of three, such as 3 and 9, become UPDATE and
            // the others, such as 1, 5 and 7, SET_STATUS; both kinds get a status and a title.
            event.eventType = i % 3 ? QStringLiteral("SET_STATUS") : QStringLiteral("UPDATE");
            event.toStatus = QStringLiteral("PROCESSING");
            event.updateTitle = QStringLiteral("Title %1").arg(i);
        }
        view.events.append(std::move(event));
    }
    return view;
}

void BM_WorkorderDetailBuildAndLayout(benchmark::State& state)
{
    // Declared before the services, so the folder is removed only after they are destroyed.
    QTemporaryDir root;
    client::AppServicesOptions options;
    options.roots = {root.filePath(QStringLiteral("support")), root.filePath(QStringLiteral("documents"))};
    client::AppServices services(options);
    client::NetworkSettings network = services.network().get();
    network.platformBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    network.hotspotProbeEnabled = false;
    network.mdnsEnabled = false;
    // The changed copy has to be set before the loop opens the first page.
    services.network().set(network);
    const cloud::WorkorderView shown = detail();

    for (auto _ : state) {
        QWidget window;
        window.resize(900, 800);
        // The window owns the page and deletes it when it leaves scope at the end of the
        // iteration.
        auto* page = new client::WorkorderDetailPage(services, shown, &window);
        page->resize(window.size());
        // Clicked before the window is shown, so the layout that follows covers the expanded list.
        page->eventsCard()->toggleButton()->click();
        window.show();
        page->layout()->activate();
        // Delivers the layout requests already queued for any object, since no event loop runs
        // here; posted events of other types stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page->eventsCard()->sizeHint());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    // Read from the globals, so a short run reports 20 and 5 whatever the benchmark's name says.
    state.counters["events"] = gEvents;
    state.counters["refs"] = gRefs;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed. It
    // also replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (bench::initializeBenchmark(argc, argv)) {
        gEvents = 20;
        gRefs = 5;
    }
    benchmark::RegisterBenchmark("WorkorderDetail/buildAndLayout/500events100refs", BM_WorkorderDetailBuildAndLayout)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
