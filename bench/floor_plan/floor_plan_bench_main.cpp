// What a project's floor plan costs to paint, offscreen, with its own main: a
// 2000 × 1000 picture fitted into a 1000 × 320 view with 500 labelled markers.
// - FloorPlanPaint: one frame of the view as it stands. Target: under 16 ms.
// - FloorPlanDragFrame: one marker moved a step (the owner hands the markers back)
//   and the frame painted again; the picture is not scaled again. Same target.
// The picture comes once from a loopback server as the platform would serve it.
//
//   quorvane_floor_plan_bench            the full run; run a release build
//   quorvane_floor_plan_bench --short    a few iterations: proves it runs

#include "base/clock.h"
#include "base/net/http_transport.h"
#include "base/preference_store.h"
#include "base/secure_store.h"
#include "base/shared_settings.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "services/project/floor_plan_image.h"
#include "ui/pages/project/floor_plan_box.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Times painting a floor plan view into an image, once with markers left alone and once with new
// markers for each frame. The main function serves a generated picture from this same process,
// loads it through the real loader and waits until the view shows it. Only then does it register
// the benchmarks, which reach the one shared view through a global pointer.
constexpr int kMarkers = 500;
// Used for both the view and the images it is rendered into, so a frame holds the whole view.
const QSize kView(1000, 320);

// Draws a repeating colour pattern and returns it as PNG. Each channel wraps at 256: the pixel at
// x = 300, y = 10 gets red 44, green 10 and blue 54.
QByteArray pictureBytes()
{
    QImage image(2000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The cast holds because Format_RGB32 stores each pixel as one 32-bit value, the size of
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every request with the picture, then closes.
class PictureServer final : public QTcpServer {
public:
    explicit PictureServer(QByteArray body) : _body(std::move(body))
    {
        // Port 0 lets the system pick a free one; main reads it back with serverPort.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
                    // Closes only after the bytes already written have been sent.
                    socket->disconnectFromHost();
                });
                // Frees each socket when its connection ends instead of keeping it until the
                // server goes.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray _body;
};

// Reads find nothing and writes are accepted but not kept, so the token storage gets no saved
// token from here.
class NoSecrets final : public client::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// Spreads the markers over the plan in percent, wrapping at 100. With shift 0, marker 20 lies at x
// = 146 - 100 = 46 and y = 62. The shift is added to the x of all markers alike.
QList<client::FloorPlanBoxMarker> markers(double shift)
{
    QList<client::FloorPlanBoxMarker> list;
    for (int i = 0; i < kMarkers; ++i) {
        client::FloorPlanBoxMarker marker;
        marker.id = QString::number(i);
        marker.percent = QPointF(std::fmod(i * 7.3 + shift, 100), std::fmod(i * 3.1, 100));
        marker.color = i % 3 ? QColor(0x2e, 0x6b, 0xde) : QColor(0x7b, 0x5e, 0xc9);
        // Every third marker, starting with 0, is a device and has the second colour, which makes
        // 167 of the 500.
        marker.device = i % 3 == 0;
        marker.draggable = true;
        marker.label = QStringLiteral("Point %1").arg(i);
        list.append(std::move(marker));
    }
    return list;
}

// Points to a local of main and is set before the benchmarks run, as they receive nothing but
// their state.
client::FloorPlanBox* gBox = nullptr;

void FloorPlanPaint(benchmark::State& state)
{
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    // Set once outside the loop, so only the rendering is timed.
    gBox->setMarkers(markers(0));
    for (auto _ : state) {
        gBox->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}

void FloorPlanDragFrame(benchmark::State& state)
{
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    double shift = 0;
    for (auto _ : state) {
        shift += 0.1;
        // Building the 500 markers is timed along with the painting. The shift grows by 0.1
        // percent a frame, so no frame repeats the positions of the one before.
        gBox->setMarkers(markers(shift));
        gBox->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = bench::initializeBenchmark(argc, argv);

    PictureServer server(pictureBytes());
    QTemporaryDir folder;
    client::PreferenceStore preferences(folder.filePath(QStringLiteral("prefs.ini")));
    client::SharedNetworkSettings settings;
    client::NetworkSettings network = settings.get();
    // Must be in place before setPlan asks for the picture, whose path is relative to this base.
    network.platformBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    settings.set(network);
    client::Clock& clock = client::Clock::system();
    client::HttpTransport transport(clock);
    NoSecrets secrets;
    cloud::SecureTokenStorage storage(secrets, preferences);
    cloud::ThingsboardClient cloud(transport, settings, clock, storage, [] {});
    client::FloorPlanImageLoader loader(transport, settings, cloud);

    client::FloorPlanBox box(loader);
    box.resize(kView);
    box.setHint(QStringLiteral("Tap a device or monitoring point to view data"));
    // The size given here must match the picture made by pictureBytes.
    box.setPlan(QStringLiteral("/plan.png"), QSize(2000, 1000));
    QElapsedTimer waited;
    waited.start();
    // The server answers on this same thread, so events must be processed for the request and the
    // reply to get through. The wait ends after 10 seconds at the latest, give or take one pass.
    while (box.state() == client::FloorPlanBox::State::loading && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Leaving here keeps a view without its picture from being measured.
    if (box.state() != client::FloorPlanBox::State::shown) {
        std::fprintf(stderr, "the picture did not load\n");
        return 1;
    }
    gBox = &box;

    auto* paint = benchmark::RegisterBenchmark("FloorPlanPaint", FloorPlanPaint)->Unit(benchmark::kMillisecond);
    auto* drag = benchmark::RegisterBenchmark("FloorPlanDragFrame", FloorPlanDragFrame)->Unit(benchmark::kMillisecond);
    if (quick) {
        paint->Iterations(3);
        drag->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
