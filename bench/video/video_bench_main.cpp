// The UI thread while the video page plays: a 5 ms UI timer's ticks per second and
// its longest gap over 10 s of a local video (1280 × 720, 25 frames a second, H.264)
// played through the page's own player (libmpv into its OpenGL output), beside the
// same timer over the same page with no video. Goal: ticks and longest gap within 2×
// of the page without video. Also counted: the output's repaints per second, which
// show the video really plays.
//
// The page draws with OpenGL, which the offscreen platform lacks: run it on an X
// server, a virtual one will do (the test run does so):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/quorvane_video_bench
//   ... --short    one second of each: proves it runs
// The video is written to a temporary folder first, by libmpv's encoder from its own
// test pattern; nothing reaches the network.

#include "base/clock.h"
#include "base/network_settings.h"
#include "services/media_player.h"
#include "ui/pages/video/mpv/mpv_player.h"
#include "ui/pages/video/video_output.h"
#include "ui/pages/video/video_player.h"
#include "ui/starter/media_engine.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <mpv/client.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kTickMs = 5;
constexpr int kVideoSeconds = 14;  // outlasts the start and a 10 s run

int gRunMs = 10000;
QString gVideo;

struct Ticks {
    qint64 count = 0;
    qint64 longestGapNs = 0;
    qint64 elapsedNs = 0;
};

Ticks gNoVideo;
Ticks gPlaying;

// Writes the test pattern as a local file; empty when the encoder fails.
QString writeVideo(const QString& folder)
{
    const QByteArray path = (folder + QStringLiteral("/pattern.mkv")).toUtf8();
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return {};
    const char* options[][2] = {{"config", "no"},   {"terminal", "no"},       {"audio", "no"},
                                {"o", path.data()}, {"of", "matroska"},       {"ovc", "libx264"},
                                {"ovcopts", "preset=veryfast,g=25,level=4.1"}};
    for (const auto& option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
    const QByteArray source =
        QByteArrayLiteral("av://lavfi:testsrc2=size=1280x720:rate=25:duration=") + QByteArray::number(kVideoSeconds);
    const char* command[] = {"loadfile", source.data(), nullptr};
    bool written = mpv_initialize(mpv) >= 0 && mpv_command(mpv, command) >= 0;
    while (written) {
        const mpv_event* event = mpv_wait_event(mpv, 60);
        if (event->event_id == MPV_EVENT_NONE)
            written = false;
        if (event->event_id == MPV_EVENT_END_FILE) {
            written = static_cast<const mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_EOF;
            break;
        }
    }
    mpv_terminate_destroy(mpv);
    return written ? QString::fromUtf8(path) : QString();
}

bool openGlAvailable()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    return context.create() && context.makeCurrent(&surface);
}

// Runs the event loop for `ms`, or until `condition` holds; true when it held.
template <typename Condition>
bool spinUntil(Condition condition, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The 5 ms timer over `ms` of the running event loop.
Ticks measureTicks(int ms)
{
    Ticks ticks;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        ticks.longestGapNs = std::max(ticks.longestGapNs, now - last);
        last = now;
        ++ticks.count;
    });
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    clock.start();
    timer.start(kTickMs);
    loop.exec();
    ticks.elapsedNs = clock.nsecsElapsed();
    return ticks;
}

void report(benchmark::State& state, const Ticks& ticks)
{
    const double seconds = double(ticks.elapsedNs) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["ticks_per_s"] = double(ticks.count) / seconds;
    state.counters["longest_gap_ms"] = double(ticks.longestGapNs) / 1e6;
}

struct Page {
    explicit Page(client::MediaPlayerFactory& players, const QString& url)
    {
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new client::VideoPlayer(url, players, network, client::Clock::system());
        layout->addWidget(page);
        window.show();
    }

    client::SharedNetworkSettings network;
    QWidget window;
    client::VideoPlayer* page;
};

void NoVideo(benchmark::State& state)
{
    client::SilentMediaPlayers players;
    Page page(players, gVideo);
    spinUntil([] { return false; }, 500);
    for (auto _ : state) {
        gNoVideo = measureTicks(gRunMs);
        report(state, gNoVideo);
    }
}

void Playing(benchmark::State& state)
{
    Page page(client::MpvPlayerFactory::instance(), gVideo);
    auto* output = page.page->findChild<client::VideoOutput*>();
    PaintCounter paints;
    if (output)
        output->installEventFilter(&paints);
    client::MediaPlayer& player = page.page->player();
    if (!output || !spinUntil([&] { return player.playing() && paints.count > 5; }, 10000)) {
        state.SkipWithError("the video did not start");
        return;
    }
    for (auto _ : state) {
        const int paintsBefore = paints.count;
        gPlaying = measureTicks(gRunMs);
        report(state, gPlaying);
        state.counters["video_paints_per_s"] = (paints.count - paintsBefore) / (double(gPlaying.elapsedNs) / 1e9);
        if (!player.playing())
            state.SkipWithError("the video ended before the run did");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool isShort = bench::initializeBenchmark(argc, argv);
    QApplication app(argc, argv);
    shell::initMediaEngine();
    if (!openGlAvailable()) {
        std::fprintf(stderr, "no OpenGL here: run on an X server (xvfb-run -a ...)\n");
        return 1;
    }
    if (isShort)
        gRunMs = 1000;
    QTemporaryDir folder;
    gVideo = writeVideo(folder.path());
    if (gVideo.isEmpty()) {
        std::fprintf(stderr, "the test video could not be written\n");
        return 1;
    }
    benchmark::RegisterBenchmark("UiTimer/noVideo", NoVideo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("UiTimer/playing", Playing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gNoVideo.count > 0 && gPlaying.count > 0) {
        const auto rate = [](const Ticks& t) { return double(t.count) * 1e9 / double(t.elapsedNs); };
        std::printf("playing beside no video: %.2fx the ticks, %.2fx the longest gap (goal: at least 0.5x, at most "
                    "2x)\n",
                    rate(gPlaying) / rate(gNoVideo), double(gPlaying.longestGapNs) / double(gNoVideo.longestGapNs));
    }
    return 0;
}
