// ROIPainter::paint into 1280 × 720 with a 640 × 480 picture and 50 labelled frames,
// at zoom 1, 8 and 64 around the picture's centre. Target: under one frame (16 ms)
// at each zoom; the painter blits only the visible part of the cached pixmap.
//
//   quorvane_roi_paint_bench            the full run
//   quorvane_roi_paint_bench --short    a few iterations: proves it runs

#include "client/view/components/roi_selector/roi_painter.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QSize kTarget(1280, 720);

client::CanvasPictureRef picture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    return std::make_shared<const client::CanvasPicture>(image, 0, QStringLiteral("websocket"),
                                                         QDateTime::currentDateTime());
}

std::shared_ptr<const client::RegionList> frames()
{
    auto list = std::make_shared<client::RegionList>();
    for (int i = 0; i < 50; ++i) {
        const double left = 20 + (i % 10) * 60;
        const double top = 20 + (i / 10) * 90;
        list->push_back(client::RegionEntry{client::DisplayRect{left, top, left + 40, top + 60},
                                            QStringLiteral("target-%1-long-name").arg(i), QString::number(i)});
    }
    return list;
}

void Paint(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0));
    const auto pic = picture();
    const auto rois = frames();
    const client::DisplayRect display =
        client::RoiCanvasModel::calculateImageDisplayRect(QSizeF(kTarget), QSizeF(pic->size()), zoom);
    const client::ROIPainter painter(pic, display, rois, true, true, pic->timestamp(), rois->at(7).rect);
    QImage target(kTarget, QImage::Format_ARGB32_Premultiplied);
    (void)pic->pixmap();  // made once, on the first paint of a shown picture
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint(p, kTarget);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    auto* bench = benchmark::RegisterBenchmark("RoiPaint1280x720Frames50", Paint);
    bench->Arg(1)->Arg(8)->Arg(64)->ArgName("zoom")->Unit(benchmark::kMillisecond);
    if (isShort)
        bench->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
