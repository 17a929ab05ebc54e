// One 640×480 picture message (about 150 KB of Base64) pushed on the live stream until
// the ROI image view-model has handed it out, its file write started; the decoding
// alone, as the decoder's worker runs it; and the drawn placeholder. Target: under
// 8 ms on the UI thread per picture. In RoiPictureHandOut the CPU column is the UI
// thread's own time (the header check, the hand-out, the write's start); the decoding
// runs on the decoder's worker and shows only in the Time column.
//
//   quorvane_roi_image_bench            the full run
//   quorvane_roi_image_bench --short    a few iterations: proves it runs

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/net/http_transport.h"
#include "instrument/live/web_socket_message_stream.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/picture_file_writer.h"
#include "services/picture_message_decoder.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"
#include "view_models/roi_image_view_model.h"
#include "view_models/roi_placeholder.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// Time stands still, so every picture lands in the same file.
class StandingClock final : public client::Clock {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    qint64 nowUs() const override { return nowMs() * 1000; }
    qint64 elapsedMs() const override { return client::Clock::system().elapsedMs(); }
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override
    {
        return client::Clock::system().schedule(delayMs, std::move(callback));
    }
    void cancel(TimerId id) override { client::Clock::system().cancel(id); }
};

// A camera-like picture: smooth shading with sensor noise, as JPEG of at least
// `minBytes`.
QByteArray pictureJpeg(qsizetype minBytes)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator noise(42);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int n = static_cast<int>(noise.bounded(48));
            image.setPixel(x, y, qRgb((x / 3 + n) % 256, (y / 2 + n) % 256, (x + y) / 5 % 256));
        }
    }
    QByteArray bytes;
    for (int quality = 60; quality <= 100 && bytes.size() < minBytes; quality += 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
    }
    return bytes;
}

const QString& message()
{
    static const QString text = QString::fromLatin1(pictureJpeg(110 * 1024).toBase64());
    return text;
}

void RoiPictureHandOut(benchmark::State& state)
{
    QTemporaryDir dir;
    const client::AppRoots roots{dir.path() + QStringLiteral("/app"), dir.path() + QStringLiteral("/docs")};
    const client::AppPaths paths(roots);
    StandingClock clock;
    client::NetworkSettings network;
    client::SharedNetworkSettings shared{network};
    client::HttpTransport transport{clock};
    client::WyApiClient api{transport, shared, clock};
    client::DeviceDatabase database{paths};
    client::WyDeviceRepository repository{database, api, paths, network, clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository, api};
    client::WebSocketMessageStream stream;
    client::PictureFileWriter writer{paths};
    client::RoiImageViewModel vm(client::RoiFamily::base, {stream, device, api, writer, clock});
    int received = 0;
    QObject::connect(&vm, &client::RoiImageViewModel::imageAdded, [&](const client::ImageData&) { ++received; });
    const client::ImageDataMessage picture{message(), 0};

    for (auto _ : state) {
        const int before = received;
        stream.add(picture);
        // Sleeps until the worker posts the picture back: no UI-thread time spent waiting.
        while (received == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["base64_kB"] = static_cast<double>(message().size()) / 1024;
    if (received != static_cast<int>(state.iterations()))
        state.SkipWithError("a picture was not handed out");
    // The last writes report back before the holder and the writer go.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void PictureDecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(client::decodePictureMessage(message()));
}

void RoiPlaceholder(benchmark::State& state)
{
    qint64 ms = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(client::drawRoiPlaceholder(ms += 16));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    // Iterations by wall time: the UI thread sleeps through most of each.
    auto* handOut = benchmark::RegisterBenchmark("RoiPictureHandOut", RoiPictureHandOut)->UseRealTime();
    for (auto* bench : {handOut, benchmark::RegisterBenchmark("PictureDecode", PictureDecode),
                        benchmark::RegisterBenchmark("RoiPlaceholder", RoiPlaceholder)}) {
        bench->Unit(benchmark::kMillisecond);
        if (isShort)
            bench->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
