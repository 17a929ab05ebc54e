// The floor-plan box as a pointer drives it: presses, taps on a marker and drags of
// a draggable one, reported in the geometry's terms; its empty state; and what a
// frame shows: each marker in its colour where the geometry puts it, a later one on
// top, its label on a dark backing under it, also after a restyle.

#include "project_pages/pages_fixture.h"

#include "ui/pages/project/floor_plan_box.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

using client::FloorPlanBox;
using client::FloorPlanBoxMarker;

// Holds a box with one fixed and one draggable marker. Positions are given in percent of the
// picture and clicks in pixels, so tests convert through the box's own geometry.
class FloorPlanBoxPointer : public project_pages_test::PagesFixture {
protected:
    FloorPlanBoxPointer() : box(services->floorPlanImages(), &window)
    {
        // The band takes 36 pixels on each axis: 436 - 36 = 400 and 236 - 36 = 200. With these
        // sizes one percent is 4 pixels across and 2 pixels down, which the drag test relies on.
        box.resize(436, 236);  // a 400 × 200 picture area beside the band
        box.show();
        FloorPlanBoxMarker fixed{QStringLiteral("point"), QPointF(50, 50), Qt::blue, false, false};
        FloorPlanBoxMarker moving{QStringLiteral("device"), QPointF(10, 10), Qt::magenta, true, true};
        box.setMarkers({fixed, moving});
    }

    // Looks the marker up in what the box holds now and gives its centre in pixels for a click. An
    // id that is not found gives (0, 0), so ids must match those set above.
    QPoint centreOf(const QString& id) const
    {
        for (const auto& m : box.markers()) {
            if (m.id == id)
                return box.geometry().markerRect(m.percent).center().toPoint();
        }
        return {};
    }

    // Belongs to this fixture and is therefore destroyed before the base fixture's window, which
    // it was given on construction.
    FloorPlanBox box;
};

TEST_F(FloorPlanBoxPointer, ReportsPressesTapsAndDrags)
{
    EXPECT_EQ(box.state(), FloorPlanBox::State::empty) << "no plan";
    EXPECT_EQ(box.geometry().picture(), QRectF(0, 0, 400, 200));
    QSignalSpy pressed(&box, &FloorPlanBox::pressed);
    QSignalSpy tapped(&box, &FloorPlanBox::markerTapped);
    QSignalSpy dragged(&box, &FloorPlanBox::markerDragged);
    QSignalSpy released(&box, &FloorPlanBox::markerReleased);

    // Far from both markers, whose centres lie near (200, 100) and (40, 20), so this is a press on
    // bare plan and reports its pixel position.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.first().first().toPointF(), QPointF(300, 20));
    EXPECT_TRUE(tapped.isEmpty());

    QTest::mouseClick(&box, Qt::LeftButton, {}, centreOf(QStringLiteral("point")));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().first().toString(), QStringLiteral("point"));

    // Press, move and release 40 pixels away on the fixed marker. It reports no drag, and the
    // gesture still ends as a tap, which brings the count to two.
    const QPoint start = centreOf(QStringLiteral("point"));
    QTest::mousePress(&box, Qt::LeftButton, {}, start);
    QTest::mouseMove(&box, start + QPoint(40, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_TRUE(dragged.isEmpty()) << "a fixed marker does not move";
    EXPECT_EQ(tapped.size(), 2);

    const QPoint from = centreOf(QStringLiteral("device"));
    QTest::mousePress(&box, Qt::LeftButton, {}, from);
    QTest::mouseMove(&box, from + QPoint(200, 20));
    // The pointer goes far beyond the box to force the position past the edge.
    QTest::mouseMove(&box, from + QPoint(2000, 20));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, from + QPoint(2000, 20));
    ASSERT_EQ(dragged.size(), 2);
    // From (10, 10) the pointer moved 200 pixels across and 20 down: 200 / 4 = 50 and 20 / 2 = 10
    // percent, giving (60, 20).
    EXPECT_EQ(dragged[0][1].toPointF(), QPointF(60, 20));
    // Unclamped this would be 10 + 2000 / 4 = 510 percent. The vertical value is still 20, so the
    // offset is measured from where the press began and not added up move by move.
    EXPECT_EQ(dragged[1][1].toPointF(), QPointF(100, 20)) << "clamped at the edge";
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released[0][0].toString(), QStringLiteral("device"));
    // The release repeats the last clamped position, so a listener can store it without having
    // followed the drag.
    EXPECT_EQ(released[0][1].toPointF(), QPointF(100, 20));
    EXPECT_EQ(tapped.size(), 2) << "a drag is no tap";
}

// Whether `a` is within a few steps of `b` on each channel (edges are antialiased).
bool near(QColor a, QColor b)
{
    // Allows a difference of up to 23 out of 255 per channel, small enough to keep the marker
    // colours used below apart.
    const auto close = [](int x, int y) { return std::abs(x - y) < 24; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue());
}

TEST_F(FloorPlanBoxPointer, AFrameShowsEachMarkerInItsColourWithItsLabelUnderIt)
{
    const QColor background(0xf2, 0xf3, 0xf5);
    // The one marker with a label; the device marker further down has none and serves as the
    // counterpart.
    FloorPlanBoxMarker labelled{QStringLiteral("a"), QPointF(50, 50), QColor(0x2e, 0x6b, 0xde), false, false,
                                QStringLiteral("Pier 3")};
    // Shares its position with the next marker, so the pixel sampled there shows which of the two
    // was painted last.
    FloorPlanBoxMarker under{QStringLiteral("b"), QPointF(80, 20), QColor(0x20, 0xa0, 0x40), true, false};
    FloorPlanBoxMarker over{QStringLiteral("c"), QPointF(80, 20), QColor(0xd0, 0x30, 0x30), true, false};
    FloorPlanBoxMarker device{QStringLiteral("d"), QPointF(10, 70), QColor(0x7b, 0x5e, 0xc9), true, false};
    // Captures by reference, so a second call compares the frame with the colours the markers have
    // by then.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage frame = box.grab().toImage();
        // Left of the glyph, inside the outline.
        const auto disc = [&](const FloorPlanBoxMarker& m) {
            // Nine pixels left of the centre is still on the disc but beside the glyph, which
            // covers the middle.
            const QPointF centre = box.geometry().markerRect(m.percent).center();
            return frame.pixelColor((centre - QPointF(9, 0)).toPoint());
        };
        EXPECT_TRUE(near(disc(labelled), labelled.color)) << disc(labelled).name().toStdString();
        EXPECT_TRUE(near(disc(over), over.color)) << "the later marker on top: " << disc(over).name().toStdString();
        EXPECT_TRUE(near(disc(device), device.color)) << disc(device).name().toStdString();
        const QRectF rect = box.geometry().markerRect(labelled.percent);
        const QColor centre = frame.pixelColor(rect.center().toPoint());
        EXPECT_FALSE(near(centre, labelled.color)) << "the glyph is drawn over the disc";
        // Twenty pixels above the centre lies outside the disc, where the bare background must
        // show.
        const QColor above = frame.pixelColor((rect.center() - QPointF(0, 20)).toPoint());
        EXPECT_TRUE(near(above, background)) << above.name().toStdString();
        // The backing's left end, under the disc: dark, whatever the text.
        const QColor backing = frame.pixelColor(QPointF(rect.center().x() - 14, rect.bottom() + 6).toPoint());
        // Lightness runs from 0 to 255 and the background's is about 243, so a value under 140 can
        // only come from a dark backing painted there.
        EXPECT_LT(backing.lightness(), 140) << backing.name().toStdString();
        // The same distance below the marker without a label, where a backing drawn regardless of
        // the text would show.
        const QColor noLabel = frame.pixelColor(QPointF(box.geometry().markerRect(device.percent).center().x(),
                                                        box.geometry().markerRect(device.percent).bottom() + 6)
                                                    .toPoint());
        EXPECT_TRUE(near(noLabel, background)) << "no label, no backing: " << noLabel.name().toStdString();
    };
    box.setMarkers({labelled, under, over, device});
    check("first frame");
    // Swaps the colours but keeps the order, so the shared spot has to change from red to green. A
    // box that went on showing earlier marker drawings would fail the second check.
    std::swap(under.color, over.color);
    labelled.color = QColor(0xf0, 0x90, 0x10);
    box.setMarkers({labelled, under, over, device});
    check("colours changed");
}

}  // namespace
