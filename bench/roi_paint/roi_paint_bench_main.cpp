// ROIPainter::paint into 1280 × 720 with a 640 × 480 picture and 50 labelled frames,
// at zoom 1, 8 and 64 around the picture's centre. Target: under one frame (16 ms)
// at each zoom; the painter blits only the visible part of the cached pixmap.
//
// RoiPaintM7Drag: the M7 canvas's model (half its 50 frames at another cruise point,
// drawn at their transfer regions) pinched to zoom 64 and 512; each iteration drags
// the selected transfer frame a step and paints. Same target: under 16 ms.
//
//   quorvane_roi_paint_bench            the full run
//   quorvane_roi_paint_bench --short    a few iterations: proves it runs

#include "ui/components/roi_selector/roi_painter.h"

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

void M7Drag(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0));
    const auto pic = picture();
    client::RoiCanvasModel model({}, client::RoiFamily::m7, {1, 2});
    model.setBox(QSizeF(kTarget));
    model.setPictureSize(0, QSizeF(pic->size()));
    QList<client::CanvasTarget> targets;
    for (int i = 0; i < 50; ++i) {
        const double left = 20 + (i % 10) * 60;
        const double top = 20 + (i / 10) * 90;
        const client::DisplayRect rect{left, top, left + 40, top + 60};
        client::CanvasTarget target{QStringLiteral("target-%1-long").arg(i), 0, rect, 1, i % 2 ? 3 : 2, {2}};
        if (i % 2)
            target.transferRect = client::DisplayRect{rect.left + 5, rect.top + 5, rect.right + 5, rect.bottom + 5};
        targets.append(target);
    }
    (void)model.observeTargets(targets, QStringLiteral("target-27-long"));
    // Zoomed on the selected frame's centre, so it stays under the pointer.
    const client::DisplayRect selected = *model.selectedRect();
    const client::DisplayRect shown = client::RoiCanvasModel::mapImageRectToDisplay(
        selected, model.imageDisplayRect(), QSizeF(pic->size()));
    const QPointF focus((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    (void)model.start(client::CanvasGesture{focus, {}, 1, 2});
    (void)model.update(client::CanvasGesture{QPointF(640, 360), {}, zoom, 2});
    (void)model.end(2);
    if (model.scale() != zoom) {
        state.SkipWithError("zoom not reached");
        return;
    }
    (void)model.start(client::CanvasGesture{QPointF(640, 360), {}, 1, 1});
    QImage target(kTarget, QImage::Format_ARGB32_Premultiplied);
    (void)pic->pixmap();
    double step = 0;
    for (auto _ : state) {
        step = step > 0 ? -0.5 : 0.5;
        (void)model.update(client::CanvasGesture{QPointF(640 + step, 360), {step, 0}, 1, 1});
        const client::ROIPainter painter(pic, model.imageDisplayRect(), model.rois(), true, true, pic->timestamp(),
                                         model.selectedRect());
        QPainter p(&target);
        painter.paint(p, kTarget);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    (void)model.end(1);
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
    auto* m7 = benchmark::RegisterBenchmark("RoiPaintM7Drag1280x720Frames50", M7Drag);
    m7->Arg(64)->Arg(512)->ArgName("zoom")->Unit(benchmark::kMillisecond);
    if (isShort) {
        bench->Iterations(3);
        m7->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
