// The painter at the zooms the motorised canvases allow: a frame whose far edges lie
// billions of pixels away is still drawn where it is visible, over the picture.

#include "ui/components/roi_selector/roi_painter.h"
#include "view_models/roi_canvas_model.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using client::DisplayRect;
using client::ROIPainter;

const QColor kPicture(128, 128, 128);

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

TEST(DeepZoomPainter, FrameEdgesStayWhereTheyAreAtAnyZoom)
{
    QImage source(640, 480, QImage::Format_RGB32);
    source.fill(kPicture);
    const auto picture = std::make_shared<const client::CanvasPicture>(source, 0, QStringLiteral("websocket"),
                                                                       QDateTime::currentDateTime());
    const QSize size(200, 150);
    // The frame's top-left corner is the picture's centre, drawn at (100, 75).
    const auto frames = std::make_shared<const client::RegionList>(
        client::RegionList{client::RegionEntry{DisplayRect{320, 240, 330, 250}, QStringLiteral("A"), "A"}});
    for (const double zoom : {64.0, 512.0, 1e5, 1e9}) {
        const DisplayRect display =
            client::RoiCanvasModel::calculateImageDisplayRect(QSizeF(size), QSizeF(640, 480), zoom);
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::magenta);
        QPainter p(&out);
        ROIPainter(picture, display, frames, true, false, std::nullopt).paint(p, size);
        p.end();
        EXPECT_TRUE(near(out.pixelColor(100, 120), ROIPainter::kFrame)) << zoom;  // left edge
        EXPECT_TRUE(near(out.pixelColor(160, 75), ROIPainter::kFrame)) << zoom;   // top edge
        EXPECT_TRUE(near(out.pixelColor(150, 120), kPicture)) << zoom;            // inside, the picture
        EXPECT_TRUE(near(out.pixelColor(50, 40), kPicture)) << zoom;              // outside, the picture
    }
}

}  // namespace
