/*
 * Paints ROIPainter into an off-screen image and checks single pixels or counts of pixels near an
 * expected colour. Picture, frame list and display rectangle go into the painter's constructor,
 * render() runs it on a canvas, and near() and count() judge the result. Text is never compared as
 * glyphs: a label is recognised by its dark backing and white pixels, a timestamp by white pixels
 * in its corner. The last test paints nothing and compares pairs of painters to see when a repaint
 * is due.
 */
#include "roi_canvas/model_support.h"
#include "ui/components/roi_selector/roi_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using client::CanvasPicture;
using client::DisplayRect;
using client::RegionEntry;
using client::RegionList;
using client::ROIPainter;

// A mid grey picture makes blends easy to work out: black at half opacity over 128 gives about 64,
// the value the label backing is searched by.
const QColor kPicture(128, 128, 128);
const QColor kGrey(224, 224, 224);
const QColor kRed(244, 67, 54);
const QColor kBlue(33, 150, 243);

// Every call makes a new object even though the content is the same, which the repaint test uses
// for its picture row.
client::CanvasPictureRef picture(QSize size = {640, 480})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPicture);
    return std::make_shared<const CanvasPicture>(image, 0, QStringLiteral("websocket"),
                                                 QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
}

std::shared_ptr<const RegionList> list(RegionList frames)
{
    return std::make_shared<const RegionList>(std::move(frames));
}

QImage render(const ROIPainter& painter, QSize size = {640, 480})
{
    QImage out(size, QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a pixel the painter leaves out shows up as a
    // mismatch.
    out.fill(Qt::magenta);
    QPainter p(&out);
    painter.paint(p, size);
    return out;
}

// Compares channel by channel; the tolerance takes up rounding and the softened edges of drawn
// lines.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of `region` whose colour is within a tolerance of `colour`.
int count(const QImage& image, QRect region, QColor colour, int tolerance = 12)
{
    int n = 0;
    // Clipping keeps pixelColor within the image. QRect's bottom() and right() are the last pixels
    // inside, hence the <= in the loops.
    region = region.intersected(image.rect());
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return n;
}

// A tolerance of 40 admits channels from 215 up, so softened text edges count; kGrey at 224 counts
// as well.
int white(const QImage& image, QRect region) { return count(image, region, Qt::white, 40); }
// The label's black backing at alpha 128 over the picture.
int backing(const QImage& image, QRect region) { return count(image, region, QColor(64, 64, 64), 10); }

TEST(RoiPainter, FillsGreyAndDrawsThePictureIntoItsRectangle)
{
    const QImage out = render(ROIPainter(picture(), DisplayRect{100, 50, 420, 290}, list({}), true, false, {}));
    EXPECT_EQ(out.pixelColor(50, 20), kGrey);
    EXPECT_EQ(out.pixelColor(639, 479), kGrey);
    EXPECT_EQ(out.pixelColor(100, 50), kPicture);
    // The right and bottom edges are exclusive: a rectangle ending at 420 and 290 fills its last
    // pixel at (419, 289).
    EXPECT_EQ(out.pixelColor(419, 289), kPicture);
    EXPECT_EQ(out.pixelColor(421, 100), kGrey);

    // Without a picture only the grey box.
    const QImage empty = render(ROIPainter(nullptr, DisplayRect{100, 50, 420, 290}, list({}), true, true,
                                           QDateTime::currentDateTime()));
    // Zero tolerance over all pixels: not even a timestamp is drawn, although it is switched on
    // and a time is given.
    EXPECT_EQ(count(empty, empty.rect(), kGrey, 0), 640 * 480);
}

TEST(RoiPainter, DrawsOnlyTheVisiblePartOfAZoomedPicture)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The temporary painter ends with this statement, so the drawing is finished before the image
    // goes into the picture.
    QPainter(&image).fillRect(QRect(320, 240, 320, 240), Qt::white);  // lower-right quarter
    auto ref = std::make_shared<const CanvasPicture>(image, 0, QString(), QDateTime());
    // Zoom 8 centred on the picture's middle: the box shows source columns 280 to 360.
    const DisplayRect zoomed{-2240, -1680, 2880, 2160};
    // The rectangle is 5120 wide, 8 × 640. Canvas x 10 shows source column (10 + 2240) / 8 = 281,
    // left of the white part at 320; x 630 shows column 358. Rows work alike: y 10 gives 211 and y
    // 470 gives 268, either side of 240.
    const QImage out = render(ROIPainter(ref, zoomed, list({}), false, false, {}));
    EXPECT_TRUE(near(out.pixelColor(10, 10), Qt::black));
    EXPECT_TRUE(near(out.pixelColor(630, 470), Qt::white));
}

TEST(RoiPainter, FramesAreRedAndTheSelectedOneBlueWithItsHandle)
{
    const DisplayRect a{100, 100, 200, 200};
    const DisplayRect b{300, 100, 400, 200};
    const QImage out = render(ROIPainter(picture(), DisplayRect{0, 0, 640, 480},
                                         list({{a, QStringLiteral("A"), "A"}, {b, QStringLiteral("B"), "B"}}), true,
                                         false, {}, b));
    // The picture is shown 1:1, so frame coordinates are canvas pixels. The points sit in the
    // middle of an edge, away from corners, label and handle.
    EXPECT_TRUE(near(out.pixelColor(150, 100), kRed));
    EXPECT_TRUE(near(out.pixelColor(100, 150), kRed));
    EXPECT_TRUE(near(out.pixelColor(350, 200), kBlue));
    EXPECT_TRUE(near(out.pixelColor(150, 150), kPicture));  // frames are not filled

    // The bracket beyond the lower-right corner: blue at half opacity over the picture.
    const QColor half((33 + 128) / 2, (150 + 128) / 2, (243 + 128) / 2);
    // The blend is about (80, 139, 185). The three points are the bracket's corner and its two
    // arms, each just outside the frame's edge at 400 or 200.
    EXPECT_TRUE(near(out.pixelColor(404, 204), half, 6)) << out.pixelColor(404, 204).name().toStdString();
    EXPECT_TRUE(near(out.pixelColor(395, 204), half, 6));
    EXPECT_TRUE(near(out.pixelColor(404, 195), half, 6));
    EXPECT_TRUE(near(out.pixelColor(395, 195), kPicture));  // inside the frame: none
    EXPECT_EQ(count(out, QRect(190, 190, 20, 20), half, 6), 0);  // A has none

    // Selection is by value: a selected rectangle no entry has marks nothing.
    const QImage none = render(ROIPainter(picture(), DisplayRect{0, 0, 640, 480}, list({{a, {}, "A"}}), true, false,
                                          {}, DisplayRect{100, 100, 200, 201}));
    EXPECT_TRUE(near(none.pixelColor(150, 100), kRed));

    // Hidden frames: no frame, no label.
    const QImage hidden = render(ROIPainter(picture(), DisplayRect{0, 0, 640, 480}, list({{a, QStringLiteral("A"), "A"}}),
                                            false, false, {}, a));
    // The hidden frame is also the selected one, so blue has to be absent as well as red.
    EXPECT_EQ(count(hidden, hidden.rect(), kRed, 30) + count(hidden, hidden.rect(), kBlue, 30), 0);
    EXPECT_EQ(backing(hidden, hidden.rect()), 0);
}

TEST(RoiPainter, FramesScaleWithTheDisplayRectangle)
{
    // A 320 × 240 picture shown at twice its size from (0, 0).
    const QImage out = render(ROIPainter(picture({320, 240}), DisplayRect{0, 0, 640, 480},
                                         list({{{50, 50, 100, 100}, {}, "A"}}), true, false, {}));
    // Frames are in picture pixels: 50 to 100 becomes 100 to 200 at twice the size. The points are
    // on the top and right edges, the third in the middle.
    EXPECT_TRUE(near(out.pixelColor(150, 100), kRed));
    EXPECT_TRUE(near(out.pixelColor(200, 150), kRed));
    EXPECT_TRUE(near(out.pixelColor(150, 150), kPicture));
}

TEST(RoiPainter, LabelsAreCutAndPlacedInsideThePicture)
{
    // Ten characters fit and the eleventh brings the dots. The Chinese label has eleven characters
    // but 33 bytes in UTF-8, so it shows that characters are counted, not bytes.
    const std::pair<const char*, const char*> cuts[] = {
        {"", ""}, {"abcdefghij", "abcdefghij"}, {"abcdefghijk", "abcdefghij..."}, {"目标一二三四五六七八九", "目标一二三四五六七八..."}};
    for (const auto& [label, shown] : cuts)
        EXPECT_EQ(ROIPainter::shortLabel(QString::fromUtf8(label)), QString::fromUtf8(shown));

    // The frame and both probe areas are in canvas pixels. The probes are small patches, so the
    // test does not depend on the exact width of the label in the font at hand.
    struct Row {
        const char* name;
        DisplayRect frame;
        QRect expectBacking;  // must hold label backing
        QRect expectNone;     // must not
    };
    const DisplayRect display{40, 0, 600, 480};
    const Row rows[] = {
        // Above the frame, starting at its left edge.
        {"above", {200, 200, 300, 300}, QRect(200, 184, 10, 12), QRect(200, 302, 40, 16)},
        // No room above the picture: below the frame.
        {"below", {200, 5, 300, 100}, QRect(200, 102, 10, 12), QRect(200, 0, 40, 4)},
        // Overflowing on the right: it ends at the frame's right edge.
        {"rightAligned", {560, 200, 580, 260}, QRect(570, 184, 8, 12), QRect(584, 184, 16, 12)},
        // Never left of the picture.
        {"neverLeftOfThePicture", {0, 200, 20, 260}, QRect(42, 184, 10, 12), QRect(0, 180, 36, 20)},
    };
    for (const Row& r : rows) {
        // The frame coordinates are picture pixels of a 560 × 480 picture shown 1:1 at x 40.
        DisplayRect picturePx{r.frame.left - 40, r.frame.top, r.frame.right - 40, r.frame.bottom};
        // Subtracting 40 undoes the display offset: the last row's frame, 0 to 20 on the canvas,
        // becomes -40 to -20 in the picture, wholly left of it. Its label must still start inside.
        const QImage out = render(ROIPainter(picture({560, 480}), display,
                                             list({{picturePx, QStringLiteral("LABELTEXT1"), "A"}}), true, false, {}));
        EXPECT_GT(backing(out, r.expectBacking), 0) << r.name;
        EXPECT_EQ(backing(out, r.expectNone), 0) << r.name;
        EXPECT_GT(white(out, r.expectBacking.adjusted(-4, -2, 40, 2)), 0) << r.name;
    }
}

TEST(RoiPainter, TimestampInTheTopRightCornerWhenShown)
{
    const QRect corner(520, 6, 114, 14);
    const QImage shown = render(ROIPainter(picture(), DisplayRect{0, 0, 640, 480}, list({}), true, true,
                                           QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
    EXPECT_GT(white(shown, corner), 20);
    // Together with the check on the corner this pins the text to the right: it ends before x 635,
    // and the left 400 pixels stay free of it.
    EXPECT_EQ(white(shown, QRect(635, 0, 5, 40)), 0);  // 6 pixels in from the edge
    EXPECT_EQ(white(shown, QRect(0, 0, 400, 40)), 0);

    // Two separate reasons for no timestamp: the switch is off although a time is given, or it is
    // on with an invalid time.
    for (const auto& painter : {ROIPainter(picture(), DisplayRect{0, 0, 640, 480}, list({}), true, false,
                                           QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
                                ROIPainter(picture(), DisplayRect{0, 0, 640, 480}, list({}), true, true, {})})
        EXPECT_EQ(white(render(painter), corner), 0);
}

TEST(RoiPainter, RepaintsOnlyOnRealChanges)
{
    const auto pic = picture();
    const auto frames = list({{{1, 2, 3, 4}, {}, "A"}});
    const QDateTime time(QDate(2026, 1, 1), QTime(0, 0));
    const ROIPainter base(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time, DisplayRect{1, 2, 3, 4});
    struct Row {
        const char* name;
        ROIPainter next;
        bool repaint;
    };
    // Each row differs from `base` in at most one argument, so a failure names the comparison at
    // fault. Picture and list count by object and not by content: an equal but newly made list
    // asks for a repaint, so callers save one by passing the same pointer again.
    const Row rows[] = {
        {"same", ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time, DisplayRect{1, 2, 3, 4}), false},
        {"otherPictureObject",
         ROIPainter(picture(), DisplayRect{0, 0, 10, 10}, frames, true, true, time, DisplayRect{1, 2, 3, 4}), true},
        {"displayRect", ROIPainter(pic, DisplayRect{0, 0, 10, 11}, frames, true, true, time, DisplayRect{1, 2, 3, 4}), true},
        {"equalButOtherList",
         ROIPainter(pic, DisplayRect{0, 0, 10, 10}, list({{{1, 2, 3, 4}, {}, "A"}}), true, true, time,
                    DisplayRect{1, 2, 3, 4}),
         true},
        {"selection", ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time), true},
        {"showROIs", ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, false, true, time, DisplayRect{1, 2, 3, 4}), true},
        {"showTimestamp",
         ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, true, false, time, DisplayRect{1, 2, 3, 4}), true},
        {"imageTime",
         ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time.addSecs(1), DisplayRect{1, 2, 3, 4}), true},
    };
    // The new painter is asked about the old one, as when a canvas decides whether to redraw.
    for (const Row& r : rows)
        EXPECT_EQ(r.next.shouldRepaint(base), r.repaint) << r.name;
    // Two painters without a selection must compare as equal, a case the rows above do not reach
    // because `base` has one.
    const ROIPainter noSelection(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time);
    EXPECT_FALSE(noSelection.shouldRepaint(ROIPainter(pic, DisplayRect{0, 0, 10, 10}, frames, true, true, time)));
}

}  // namespace
