// The drawn placeholder, probed pixel by pixel, and the blur under its shadow.

#include "view_models/gaussian_blur.h"
#include "view_models/roi_placeholder.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using client::drawRoiPlaceholder;
using client::gaussianBlur;
using client::placeholderDotRadius;

int lightness(QRgb px)
{
    return qRed(px) + qGreen(px) + qBlue(px);
}

void expectNear(QRgb px, QColor colour, int tolerance, const char* where)
{
    EXPECT_NEAR(qRed(px), colour.red(), tolerance) << where;
    EXPECT_NEAR(qGreen(px), colour.green(), tolerance) << where;
    EXPECT_NEAR(qBlue(px), colour.blue(), tolerance) << where;
}

int columnLightness(const QImage& image, int x, int fromY, int toY)
{
    int sum = 0;
    for (int y = fromY; y <= toY; ++y)
        sum += lightness(image.pixel(x, y));
    return sum;
}

class Placeholder : public testing::Test {
protected:
    const QImage image = drawRoiPlaceholder(0);
};

TEST_F(Placeholder, GradientRunsFromBlueGrey100ToBlueGrey200)
{
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Before the gradient's first stop and after its last one the colour is flat.
    expectNear(image.pixel(5, 5), QColor(207, 216, 220), 1, "top left");
    expectNear(image.pixel(635, 475), QColor(176, 190, 197), 1, "bottom right");
    EXPECT_GT(lightness(image.pixel(105, 405)), lightness(image.pixel(535, 405)));
}

TEST_F(Placeholder, GridLinesAreFaintAndTheMajorOnesStronger)
{
    // In the flat corner: a major line (x = 40), a fine one (x = 10), none (x = 45).
    const int major = columnLightness(image, 40, 5, 35);
    const int fine = columnLightness(image, 10, 5, 35);
    const int plain = columnLightness(image, 45, 5, 35);
    EXPECT_GT(major, fine);
    EXPECT_GT(fine, plain);
    // White at a fifth of full strength over half a pixel: never bright.
    EXPECT_LT(lightness(image.pixel(40, 25)) - lightness(image.pixel(45, 25)), 40);
}

TEST_F(Placeholder, CardIsNearlyWhiteWithASoftShadowBelow)
{
    const QRgb inside = image.pixel(215, 225);
    EXPECT_GT(qRed(inside), 230);
    EXPECT_GT(qBlue(inside), 230);
    // Below the card: darkest near its edge, fading with the distance.
    const int near = lightness(image.pixel(325, 278));
    const int middle = lightness(image.pixel(325, 287));
    const int far = lightness(image.pixel(325, 333));
    EXPECT_LT(near + 30, far);
    EXPECT_LT(near, middle);
    EXPECT_LT(middle, far + 3);
}

TEST_F(Placeholder, OutlineIsBlueGrey)
{
    // The top edge of the card (y = 205) is darker than the card just inside it.
    EXPECT_LT(lightness(image.pixel(320, 205)) + 60, lightness(image.pixel(320, 209)));
}

TEST_F(Placeholder, TextIsCentredAboveTheCardsMiddle)
{
    int left = 640, right = -1, top = 480, bottom = -1, count = 0;
    for (int y = 208; y < 240; ++y) {
        for (int x = 205; x < 435; ++x) {
            if (qRed(image.pixel(x, y)) < 170) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++count;
            }
        }
    }
    ASSERT_GT(count, 100);
    EXPECT_NEAR((left + right) / 2.0, 320, 4);
    EXPECT_LT(bottom, 237);  // 4 px above the centre line
    EXPECT_GT(right - left, 90);  // six glyphs of 18 px
}

TEST_F(Placeholder, FrameTwoPixelsIn)
{
    EXPECT_LT(lightness(image.pixel(2, 240)) + 20, lightness(image.pixel(6, 240)));
    EXPECT_LT(lightness(image.pixel(637, 240)) + 20, lightness(image.pixel(633, 240)));
    EXPECT_LT(lightness(image.pixel(325, 477)) + 20, lightness(image.pixel(325, 473)));
}

TEST(PlaceholderDots, CentresAreBlueGrey400)
{
    const QImage image = drawRoiPlaceholder(0);
    for (int x : {300, 320, 340})
        expectNear(image.pixel(x, 256), QColor(120, 144, 156), 3, "dot centre");
}

struct DotCase {
    int index;
    qint64 nowMs;
    double radius;
};

void PrintTo(const DotCase& row, std::ostream* os) { *os << "dot " << row.index << " at " << row.nowMs << " ms"; }

class DotRadius : public testing::TestWithParam<DotCase> {};

TEST_P(DotRadius, PulsesBetweenFourAndSix)
{
    EXPECT_NEAR(placeholderDotRadius(GetParam().index, GetParam().nowMs), GetParam().radius, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, DotRadius,
                         testing::Values(DotCase{0, 0, 4}, DotCase{0, 471, 6}, DotCase{1, 0, 4 + 2 * std::sin(1.5)},
                                         DotCase{2, 0, 4 + 2 * std::sin(3.0)},
                                         // Past half a turn the phase starts over: never below 4.
                                         DotCase{0, 1413, 6}));

TEST(PlaceholderDots, TheClockFreezesTheirSize)
{
    // 5.5 px right of the first dot's centre: inside a dot of radius 6, outside one of 4.
    const QRgb small = drawRoiPlaceholder(0).pixel(305, 256);
    const QRgb large = drawRoiPlaceholder(471).pixel(305, 256);
    EXPECT_GT(lightness(small), lightness(large) + 150);
}

QImage dotImage(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixel(size / 2, size / 2, colour);
    return image;
}

TEST(GaussianBlur, KeepsTheWeightOfAShape)
{
    QImage square(41, 41, QImage::Format_Alpha8);
    square.fill(0);
    for (int y = 18; y < 23; ++y) {
        for (int x = 18; x < 23; ++x)
            square.scanLine(y)[x] = 255;
    }
    const QImage blurred = gaussianBlur(square, 2);
    ASSERT_EQ(blurred.format(), QImage::Format_Alpha8);
    double total = 0;
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x)
            total += blurred.constScanLine(y)[x];
    }
    EXPECT_NEAR(total, 25 * 255, 25 * 255 * 0.02);
    EXPECT_LT(blurred.constScanLine(20)[20], 255);
    EXPECT_GT(blurred.constScanLine(20)[25], 0);
}

TEST(GaussianBlur, SpreadsAPointSymmetrically)
{
    const double sigma = 3;
    const QImage blurred = gaussianBlur(dotImage(41, qRgba(255, 255, 255, 255)), sigma);
    ASSERT_EQ(blurred.size(), QSize(41, 41));
    const int c = 20;
    for (int d : {1, 3, 6}) {
        const int right = qAlpha(blurred.pixel(c + d, c));
        EXPECT_EQ(right, qAlpha(blurred.pixel(c - d, c)));
        EXPECT_EQ(right, qAlpha(blurred.pixel(c, c + d)));
        EXPECT_EQ(right, qAlpha(blurred.pixel(c, c - d)));
    }
    // The peak of a 2D Gaussian: weight / (2 pi sigma^2).
    EXPECT_NEAR(qAlpha(blurred.pixel(c, c)), 255 / (2 * std::numbers::pi * sigma * sigma), 1.0);
    EXPECT_GT(qAlpha(blurred.pixel(c + 3, c)), qAlpha(blurred.pixel(c + 6, c)));
    // Nothing beyond the kernel's reach (3 sigma).
    EXPECT_EQ(qAlpha(blurred.pixel(c + 10, c)), 0);
}

TEST(GaussianBlur, KeepsFlatAreasAndFadesAtTheEdges)
{
    QImage flat(60, 60, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(0, 0, 0, 51));
    const QImage blurred = gaussianBlur(flat, 4);
    EXPECT_NEAR(qAlpha(blurred.pixel(30, 30)), 51, 1);
    // Beyond the edge counts as transparent: half the weight is missing there.
    EXPECT_NEAR(qAlpha(blurred.pixel(0, 30)), 28, 3);
    // Premultiplied colour stays within its alpha.
    QImage coloured(20, 20, QImage::Format_ARGB32_Premultiplied);
    coloured.fill(QColor(255, 0, 0, 128));
    const QImage c = gaussianBlur(coloured, 2);
    for (int x : {0, 5, 10}) {
        const QColor px = c.pixelColor(x, 10);
        EXPECT_NEAR(px.red(), 255, 5);
        EXPECT_EQ(px.green(), 0);
    }
}

TEST(GaussianBlur, NoSigmaLeavesThePicture)
{
    const QImage image = dotImage(9, qRgba(10, 20, 30, 255));
    EXPECT_EQ(gaussianBlur(image, 0), image);
    EXPECT_TRUE(gaussianBlur(QImage(), 3).isNull());
}

}  // namespace
