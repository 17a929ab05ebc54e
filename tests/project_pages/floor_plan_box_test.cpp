// The floor-plan box as a pointer drives it: presses, taps on a marker and drags of
// a draggable one, reported in the geometry's terms; and its empty state.

#include "project_pages/pages_fixture.h"

#include "ui/pages/project/floor_plan_box.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using client::FloorPlanBox;
using client::FloorPlanBoxMarker;

class FloorPlanBoxPointer : public project_pages_test::PagesFixture {
protected:
    FloorPlanBoxPointer() : box(services->floorPlanImages(), &window)
    {
        box.resize(436, 236);  // a 400 × 200 picture area beside the band
        box.show();
        FloorPlanBoxMarker fixed{QStringLiteral("point"), QPointF(50, 50), Qt::blue, false, false};
        FloorPlanBoxMarker moving{QStringLiteral("device"), QPointF(10, 10), Qt::magenta, true, true};
        box.setMarkers({fixed, moving});
    }

    QPoint centreOf(const QString& id) const
    {
        for (const auto& m : box.markers()) {
            if (m.id == id)
                return box.geometry().markerRect(m.percent).center().toPoint();
        }
        return {};
    }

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

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.first().first().toPointF(), QPointF(300, 20));
    EXPECT_TRUE(tapped.isEmpty());

    QTest::mouseClick(&box, Qt::LeftButton, {}, centreOf(QStringLiteral("point")));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().first().toString(), QStringLiteral("point"));

    const QPoint start = centreOf(QStringLiteral("point"));
    QTest::mousePress(&box, Qt::LeftButton, {}, start);
    QTest::mouseMove(&box, start + QPoint(40, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_TRUE(dragged.isEmpty()) << "a fixed marker does not move";
    EXPECT_EQ(tapped.size(), 2);

    const QPoint from = centreOf(QStringLiteral("device"));
    QTest::mousePress(&box, Qt::LeftButton, {}, from);
    QTest::mouseMove(&box, from + QPoint(200, 20));
    QTest::mouseMove(&box, from + QPoint(2000, 20));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, from + QPoint(2000, 20));
    ASSERT_EQ(dragged.size(), 2);
    EXPECT_EQ(dragged[0][1].toPointF(), QPointF(60, 20));
    EXPECT_EQ(dragged[1][1].toPointF(), QPointF(100, 20)) << "clamped at the edge";
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released[0][0].toString(), QStringLiteral("device"));
    EXPECT_EQ(released[0][1].toPointF(), QPointF(100, 20));
    EXPECT_EQ(tapped.size(), 2) << "a drag is no tap";
}

}  // namespace
