/*
 * Checks the conversion between rectangles on a 640 by 480 canvas and regions in instrument
 * pixels, in both directions. The conversion functions read the picture size from shared state in
 * ScaleConverter, so these tests set it with a ResolutionGuard before converting and have it
 * restored at the end. The last tests show what a round trip loses and which picture size goes
 * with a model.
 */
#include "model/roi.h"
#include "model/scale_converter.h"

#include "resolution_guard.h"

#include <gtest/gtest.h>

namespace {

using client::DisplayRect;
using client::Json;
using client::ROI;
using client::ScaleConverter;

struct ToDeviceCase {
    const char* name;
    QSizeF resolution;
    DisplayRect rect;
    qint64 x, y, width, height;
};

class CanvasToDevice : public testing::TestWithParam<ToDeviceCase> {};

TEST_P(CanvasToDevice, BuildsTheRegionAtTheResolution)
{
    const ToDeviceCase& c = GetParam();
    // Must come before the conversion, since roiFromRect is given no resolution and takes the one
    // set here.
    ResolutionGuard guard(c.resolution);
    const ROI roi = client::roiFromRect(c.rect);
    EXPECT_EQ(roi.toJson(), (Json{{"x", c.x}, {"y", c.y}, {"width", c.width}, {"height", c.height},
                                  {"factorX", 1}, {"factorY", 1}}));
    // An empty rectangle is replaced by a default box in roiFromRect, so the direct conversion is
    // compared just for the others.
    if (!c.rect.isZero()) {
        const ROI direct = ScaleConverter::scaleRectToOriginalROI(c.rect, c.resolution);
        EXPECT_EQ(direct.toJson(), roi.toJson());
    }
}

// The names do not follow the size: k6k is the smaller picture of the two.
const QSizeF k4k(3840, 2160);
const QSizeF k6k(2560, 1440);

// The factors are 3840/640 = 6 and 2160/480 = 4.5 for k4k, 4 and 3 for k6k. Fractions are cut, not
// rounded: y 165 * 4.5 = 742.5 gives 742, and a width of 20.25 * 6 = 121.5 gives 121. The empty
// rows expect the same region as the default box from 245, 165 to 395, 315.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, CanvasToDevice,
    testing::Values(ToDeviceCase{"empty4k", k4k, {0, 0, 0, 0}, 1470, 742, 900, 675},
                    ToDeviceCase{"defaultBox4k", k4k, {245, 165, 395, 315}, 1470, 742, 900, 675},
                    ToDeviceCase{"empty6k", k6k, {0, 0, 0, 0}, 980, 495, 600, 450},
                    ToDeviceCase{"defaultBox6k", k6k, {245, 165, 395, 315}, 980, 495, 600, 450},
                    ToDeviceCase{"wholeCanvas4k", k4k, {0, 0, 640, 480}, 0, 0, 3840, 2160},
                    ToDeviceCase{"wholeCanvas6k", k6k, {0, 0, 640, 480}, 0, 0, 2560, 1440},
                    ToDeviceCase{"fraction4k", k4k, {10.5, 20.25, 30.75, 40.5}, 63, 91, 121, 91},
                    ToDeviceCase{"fraction6k", k6k, {10.5, 20.25, 30.75, 40.5}, 42, 60, 81, 60}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToCanvasCase {
    const char* name;
    QSizeF resolution;
    ROI roi;
    DisplayRect rect;
};

class DeviceToCanvas : public testing::TestWithParam<ToCanvasCase> {};

TEST_P(DeviceToCanvas, GivesTheDisplayRectangle)
{
    const ToCanvasCase& c = GetParam();
    ResolutionGuard guard(c.resolution);
    EXPECT_EQ(client::roi2rect(c.roi), c.rect) << client::roi2rect(c.roi).toString().toStdString();
}

// Divides by the same factors: y 765 / 4.5 = 170, and the height 675 / 4.5 = 150 puts the bottom
// at 320. The row with factors 2 and 3 gives the same rectangle as the one with 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, DeviceToCanvas,
    testing::Values(ToCanvasCase{"box4k", k4k, {1470, 765, 900, 675, 1, 1}, {245, 170, 395, 320}},
                    ToCanvasCase{"box6k", k6k, {980, 495, 600, 450, 1, 1}, {245, 165, 395, 315}},
                    ToCanvasCase{"factorsUnused", k6k, {980, 495, 600, 450, 2, 3}, {245, 165, 395, 315}},
                    ToCanvasCase{"wholePicture4k", k4k, {0, 0, 3840, 2160, 1, 1}, {0, 0, 640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleConverter, CanvasRoundTripOfASmallRegionLosesAPixel)
{
    // Why regions read from the instrument are kept as read: the canvas round trip is lossy.
    ResolutionGuard guard(k4k);
    // On the canvas the region is 4/6 wide and 2/4.5 high, which binary fractions cannot hold
    // exactly. Scaled back, the sizes fall just short of 4 and 2 and are cut to 3 and 1. The
    // factors 2 and 2 are lost as well and come back as 1.
    const ROI roi{1000, 100, 4, 2, 2, 2};
    const ROI back = client::roiFromRect(client::roi2rect(roi));
    EXPECT_EQ(back.toJson(), (Json{{"x", 1000}, {"y", 100}, {"width", 3}, {"height", 1}, {"factorX", 1}, {"factorY", 1}}));
}

TEST(ScaleConverter, ResolutionFollowsTheModel)
{
    EXPECT_EQ(ScaleConverter::resolutionForModel(QStringLiteral("t8l6k")), k6k);
    EXPECT_EQ(ScaleConverter::resolutionForModel(QStringLiteral("M9L6K")), k6k);
    EXPECT_EQ(ScaleConverter::resolutionForModel(QStringLiteral("T8Q6K")), k6k);
    EXPECT_EQ(ScaleConverter::resolutionForModel(QStringLiteral("M9L")), k4k);
    // Holds only if the tests that ran before it have put the shared resolution back, which is
    // what the guards are for.
    EXPECT_EQ(ScaleConverter::deviceResolution(), k4k) << "the start value";
}

}  // namespace
