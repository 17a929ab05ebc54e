// Floor-plan geometry without widgets: the fit of the picture into its box, where
// markers are drawn, and the positions presses and drags give.

#include "model/floor_plan_geometry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using client::FloorPlanGeometry;

// A case of fitting: the box to fill, the picture's own size if known, and the rectangle it should
// take up.
struct Fit {
    const char* name;
    QSizeF box;
    std::optional<QSize> image;
    // Pixels kept free at the right and bottom edges; the picture is centred in what remains.
    double band;
    QRectF picture;
};

class FloorPlanFit : public testing::TestWithParam<Fit> {};

TEST_P(FloorPlanFit, ScalesAndCentresThePicture)
{
    const Fit& row = GetParam();
    const FloorPlanGeometry geometry(row.box, row.image, row.band);
    EXPECT_EQ(geometry.picture(), row.picture);
}

// With the band, 400 x 200 shrinks to 364 x 164. A picture twice as wide as high then becomes 328
// x 164 and starts at (364 - 328) / 2 = 18. A missing size or a side of zero has no proportions to
// keep, so the whole free room is used.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FloorPlanFit,
    testing::Values(Fit{"WideInWide", {400, 200}, QSize(1000, 500), 0, {0, 0, 400, 200}},
                    Fit{"SquareCentredAcross", {400, 200}, QSize(500, 500), 0, {100, 0, 200, 200}},
                    Fit{"TallCentredAcross", {400, 200}, QSize(100, 400), 0, {175, 0, 50, 200}},
                    Fit{"FlatCentredDown", {400, 200}, QSize(800, 100), 0, {0, 75, 400, 50}},
                    Fit{"NoSizeTakesTheBox", {400, 200}, std::nullopt, 0, {0, 0, 400, 200}},
                    Fit{"ZeroSideTakesTheBox", {400, 200}, QSize(0, 500), 0, {0, 0, 400, 200}},
                    Fit{"BandLeavesRoom", {400, 200}, QSize(1000, 500), 36, {18, 0, 328, 164}},
                    Fit{"NoSizeTakesTheBoxLessTheBand", {400, 200}, std::nullopt, 36, {0, 0, 364, 164}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloorPlanGeometry, PressesGivePercentOfThePicture)
{
    const FloorPlanGeometry geometry({400, 200}, QSize(1000, 500), 0);
    // 1000 picture pixels are shown on 400, hence 0.4.
    EXPECT_DOUBLE_EQ(geometry.scale(), 0.4);
    // A press is clamped to the picture, then moved back by the marker's offset of 12 pixels, and
    // not below zero. For (212, 62) this gives 200 / 400 = 50 and 50 / 200 = 25 percent. The far
    // corner gives 388 / 400 = 97 and 188 / 200 = 94.
    const struct {
        QPointF press;
        QPointF percent;
    } cases[] = {
        {{212, 62}, {50, 25}},
        {{0, 100}, {0, 44}},         // the left edge
        {{5, 5}, {0, 0}},            // within the offset of the corner
        {{-40, 900}, {0, 94}},       // outside: clamped onto the picture first
        {{412, 212}, {97, 94}},      // the far corner never reaches 100
        {{145.3333, 12}, {33.33, 0}},  // two decimals
        {{145.36, 12}, {33.34, 0}},
    };
    for (const auto& c : cases) {
        const auto placed = geometry.placeAt(c.press);
        ASSERT_TRUE(placed);
        EXPECT_DOUBLE_EQ(placed->x(), c.percent.x()) << c.press.x();
        EXPECT_DOUBLE_EQ(placed->y(), c.percent.y()) << c.press.y();
        // Outside this range clamping moves the marker away from the press. Rounding to hundredths
        // shifts it by up to 0.005 percent, which is 0.02 pixels on a width of 400.
        if (c.press.x() >= 12 && c.press.x() <= 400) {
            EXPECT_NEAR(geometry.markerTopLeft(*placed).x(), c.press.x(), 0.02) << "the corner lands on the press";
        }
    }
}

TEST(FloorPlanGeometry, RoundsHalfAwayFromZero)
{
    // 0.125 has an exact binary form, so this is a true tie and not one blurred by representation.
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::toHundredths(0.125), 0.13);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::toHundredths(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::toHundredths(49.994), 49.99);
}

TEST(FloorPlanGeometry, MarkersSitTwelvePixelsPastTheirPoint)
{
    const FloorPlanGeometry geometry({400, 200}, QSize(500, 500), 0);
    // The square picture is 200 wide and starts at x = 100; 10 percent of it adds 20, and the
    // offset adds 12.
    EXPECT_EQ(geometry.markerTopLeft({10, 10}), QPointF(100 + 20 + 12, 20 + 12));
    EXPECT_EQ(geometry.markerRect({0, 0}), QRectF(112, 12, 24, 24));
}

// A marker at 100 percent ends 12 + 24 = 36 pixels beyond the picture's corner, so the default
// band has to leave room for that. The smallest box checks that some picture still remains.
// QRectF::contains accepts touching edges.
TEST(FloorPlanGeometry, WithTheBandEveryStoredPositionStaysInsideTheBox)
{
    const QSizeF boxes[] = {{400, 200}, {200, 400}, {900, 200}, {60, 60}, {37, 37}};
    const std::optional<QSize> images[] = {QSize(1000, 500), QSize(100, 1000), QSize(1, 1), std::nullopt};
    for (const QSizeF& box : boxes) {
        for (const auto& image : images) {
            const FloorPlanGeometry geometry(box, image);
            ASSERT_TRUE(geometry.hasArea()) << box.width() << "x" << box.height();
            const QRectF inside(QPointF(), box);
            for (const QPointF percent : {QPointF(0, 0), QPointF(100, 0), QPointF(0, 100), QPointF(100, 100)})
                EXPECT_TRUE(inside.contains(geometry.markerRect(percent)))
                    << box.width() << "x" << box.height() << " at " << percent.x() << "/" << percent.y();
        }
    }
}

TEST(FloorPlanGeometry, DragsStepByThePictureAndStopAtTheEdges)
{
    const FloorPlanGeometry geometry({400, 200}, QSize(1000, 500), 0);
    // 200 of 400 pixels are 50 percent and 20 of 200 are 10, so (10, 10) becomes (60, 20).
    EXPECT_EQ(geometry.dragBy({10, 10}, {200, 20}), QPointF(60, 20));
    EXPECT_EQ(geometry.dragBy({10, 10}, {-100, -100}), QPointF(0, 0));
    // A drag can reach 100 percent, unlike a press, which loses the marker's offset.
    EXPECT_EQ(geometry.dragBy({90, 90}, {1000, 1000}), QPointF(100, 100));
}

TEST(FloorPlanGeometry, APictureWithoutAreaPlacesNothing)
{
    // With no width or height a percentage would mean dividing by zero, so both calls answer with
    // nothing. The box 36 wide loses all its width to the band.
    for (const QSizeF box : {QSizeF(0, 200), QSizeF(400, 0), QSizeF(36, 200)}) {
        const FloorPlanGeometry geometry(box, QSize(1000, 500), box.width() == 36 ? 36 : 0);
        EXPECT_FALSE(geometry.hasArea());
        EXPECT_FALSE(geometry.placeAt({10, 10}));
        EXPECT_FALSE(geometry.dragBy({10, 10}, {5, 5}));
    }
}

}  // namespace
