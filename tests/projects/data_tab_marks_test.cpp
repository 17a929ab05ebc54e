// The marker state of a project's data tab: the drag rule in displayed pixels, what
// is written and what snaps back, a reload asked for during a load, a reload during a
// drag, and the failures it tells.

#include "projects/cloud_fixture.h"

#include "view_models/office/data_tab_marks.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

using client::DataTabMarks;
using client::FloorPlanMarkerWithInfo;
using client::Json;
using projects_test::uuid;

// One project with two marks: the point at (10, 10), which the tests find at index 0, and the
// device at (50, 50), at index 1.
class DataTabMarksTest : public projects_test::CloudFixture {
protected:
    DataTabMarksTest()
    {
        asset(kProject, "MonitoringProject", QStringLiteral("mp-1"), QStringLiteral("Bridge"));
        asset(kPoint, "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("P1"));
        relation("ASSET", kProject, "ASSET", kPoint, "Contains");
        serverAttribute(kPoint, "floorPlanMarker", Json::parse(R"({"x": 10, "y": 10})"));
        device(kDevice, QStringLiteral("SN-1"));
        relation("ASSET", kProject, "DEVICE", kDevice, "Contains");
        serverAttribute(kDevice, "floorPlanMarker", Json::parse(R"({"x": 50, "y": 50})"), "DEVICE");
    }

    // An ASSERT in a helper ends only the helper. The test itself goes on after a failed count.
    void load()
    {
        support::await(marks.loadMarks(cloud::AssetId(kProject)));
        ASSERT_EQ(marks.marks().size(), 2);
    }

    // Drags the point by (dx, dy) percent in two steps and ends the drag.
    std::optional<client::FloorPlanMarker> drag(double dx, double dy, double width, double height)
    {
        // Works on a copy; the list changes only through updateMark(), as it does when the view
        // reports a drag.
        FloorPlanMarkerWithInfo moved = marks.marks()[0];
        moved.marker.x += dx / 2;
        moved.marker.y += dy / 2;
        // The first update of a drag has to fix its origin. If the second one replaced it, a move
        // of 3 pixels would be measured as 1.5 and snap back.
        marks.updateMark(0, moved);
        moved.marker.x += dx / 2;
        moved.marker.y += dy / 2;
        marks.updateMark(0, moved);
        // Gives the marker to be written, or nothing when the move was too short or the mark may
        // not be written.
        return marks.commitMark(0, width, height);
    }

    // The "Contains" listings, one per load.
    [[nodiscard]] int listings() const
    {
        const auto all = cloud.http().requestsTo(QStringLiteral("/api/relations"));
        // Requests to the same path without a fromId are left out of the count.
        return int(std::count_if(all.begin(), all.end(),
                                 [](const auto& request) { return request.query.hasQueryItem(QStringLiteral("fromId")); }));
    }

    const QString kProject = uuid('a', 1);
    const QString kPoint = uuid('b', 1);
    const QString kDevice = uuid('d', 1);
    // Built on the client that the base class has already logged in by the time this member is set
    // up.
    DataTabMarks marks{*client};
};

// Moves are given in percent of the picture and judged in pixels: 0.25 percent of a width of 400
// is 1 pixel.
struct DragRow {
    const char* name;
    double width;  // displayed picture, pixels
    double height;
    double dx;  // percent
    double dy;
    bool written;
};

class DragRule : public DataTabMarksTest, public testing::WithParamInterface<DragRow> {};

TEST_P(DragRule, MovesUnderThreeDisplayedPixelsSnapBack)
{
    load();
    const DragRow& row = GetParam();
    const auto written = drag(row.dx, row.dy, row.width, row.height);
    // The point starts at (10, 10), so a written move ends at that place plus the full step.
    const QPointF expected(10 + row.dx, 10 + row.dy);
    if (row.written) {
        ASSERT_TRUE(written);
        EXPECT_EQ(written->id.id(), kPoint);
        EXPECT_DOUBLE_EQ(written->x, expected.x()) << "unrounded";
        EXPECT_DOUBLE_EQ(written->y, expected.y());
        EXPECT_EQ(marks.marks()[0].marker.percent(), expected) << "stays where dropped";
    } else {
        EXPECT_FALSE(written);
        EXPECT_EQ(marks.marks()[0].marker.percent(), QPointF(10, 10)) << "put back exactly";
    }
    // The origin is dropped however the drag ends, so the next drag starts from a new one.
    EXPECT_TRUE(marks.dragOrigins().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Marks, DragRule,
    testing::Values(DragRow{"large_1px", 400, 200, 0.25, 0, false},
                    DragRow{"large_2_9px", 400, 200, 0.725, 0, false},
                    DragRow{"large_3px", 400, 200, 0.75, 0, true},
                    DragRow{"large_diagonal_3_1px", 400, 200, 0.55, 1.1, true},
                    DragRow{"small_same_percent_1_5px", 200, 100, 0.75, 0, false},
                    DragRow{"small_vertical_3px", 200, 100, 0, 3, true},
                    DragRow{"large_vertical_2px", 400, 200, 0, 1, false},
                    DragRow{"no_size", std::numeric_limits<double>::quiet_NaN(), 200, 0.1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataTabMarksTest, OnlyDevicesAndPointsAreWrittenAndAnEndWithoutMoveDoesNothing)
{
    // A third kind of mark, listed at index 2, which can be shown and dragged but has no right to
    // be stored.
    const QString view = uuid('e', 1);
    relation("ASSET", kProject, "ENTITY_VIEW", view, "Contains");
    serverAttribute(view, "floorPlanMarker", Json::parse(R"({"x": 20, "y": 20})"), "ENTITY_VIEW");
    support::await(marks.loadMarks(cloud::AssetId(kProject)));
    ASSERT_EQ(marks.marks().size(), 3);
    EXPECT_FALSE(marks.commitMark(0, 400, 200)) << "no drag";
    EXPECT_FALSE(marks.commitMark(7, 400, 200)) << "outside the list";

    FloorPlanMarkerWithInfo moved = marks.marks()[2];
    // From 20 to 60 percent is 160 pixels on a width of 400, far above the limit, so only the kind
    // of entity can be the reason for writing nothing.
    moved.marker.x = 60;
    marks.updateMark(2, moved);
    EXPECT_FALSE(marks.commitMark(2, 400, 200));
    EXPECT_EQ(marks.marks()[2].marker.x, 60) << "moved on screen, never written";
}

TEST_F(DataTabMarksTest, AReloadAskedForDuringALoadRunsExactlyOnceMore)
{
    cloud.slowDown(QStringLiteral("/api/relations"), 100);
    QSignalSpy loaded(&marks, &DataTabMarks::marksLoaded);
    // The first load is already running when the call returns, and it is kept to be awaited last.
    auto first = marks.loadMarks(cloud::AssetId(kProject));
    EXPECT_TRUE(marks.isLoading());
    support::await(marks.loadMarks(cloud::AssetId(kProject)));
    support::await(marks.loadMarks(cloud::AssetId(kProject)));
    support::await(std::move(first));
    EXPECT_FALSE(marks.isLoading());
    // Three calls give two listings: the two that came during the load are merged into one further
    // run.
    EXPECT_EQ(listings(), 2);
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_EQ(marks.marks().size(), 2);
}

TEST_F(DataTabMarksTest, AReloadDuringADragForgetsItsOrigin)
{
    load();
    FloorPlanMarkerWithInfo moved = marks.marks()[0];
    moved.marker.x = 40;
    // Leaves the drag open on purpose, with its origin recorded and no commit.
    marks.updateMark(0, moved);
    support::await(marks.loadMarks(cloud::AssetId(kProject)));
    EXPECT_EQ(marks.marks()[0].marker.x, 10) << "the stored place again";
    EXPECT_FALSE(marks.commitMark(0, 400, 200)) << "no move since the reload";

    moved = marks.marks()[0];
    moved.marker.x = 10.5;
    marks.updateMark(0, moved);
    EXPECT_FALSE(marks.commitMark(0, 400, 200)) << "measured from the reloaded place: 2 px";
    EXPECT_EQ(marks.marks()[0].marker.x, 10);
}

TEST_F(DataTabMarksTest, AWrittenPositionIsStoredAndARefusalIsTold)
{
    load();
    QSignalSpy toasts(&marks, &DataTabMarks::toastRequested);
    // Saved without a drag or a commit, so the three-pixel rule plays no part here. The odd
    // decimals show that the position is stored unrounded.
    client::FloorPlanMarker marker = marks.marks()[0].marker;
    marker.x = 33.333333;
    marker.y = 66.5;
    support::await(marks.saveMarkerPosition(marker));
    EXPECT_TRUE(toasts.isEmpty());
    const auto stored = cloud.attribute(QStringLiteral("ASSET"), kPoint, QStringLiteral("SERVER_SCOPE"),
                                        QStringLiteral("floorPlanMarker"));
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ((*stored)["value"]["x"].get<double>(), 33.333333);
    EXPECT_DOUBLE_EQ((*stored)["value"]["y"].get<double>(), 66.5);

    const QString path = QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(kPoint);
    // Fails one write only. The spy has watched both saves, so a count of one means that the
    // successful save said nothing.
    cloud.failNext("POST", path, support::FakeCloud::errorReply(403, 20, QStringLiteral("denied")));
    support::await(marks.saveMarkerPosition(marker));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(),
              QStringLiteral("Failed to save marker: the platform refused to store the marker position"));
}

TEST_F(DataTabMarksTest, AFailedListingEmptiesThePlanAndIsTold)
{
    // Loads successfully first, so that there are marks for the failure to remove. Old marks must
    // not stay behind as if they were current.
    load();
    QSignalSpy toasts(&marks, &DataTabMarks::toastRequested);
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, "down"));
    support::await(marks.loadMarks(cloud::AssetId(kProject)));
    EXPECT_TRUE(marks.marks().isEmpty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("Failed to load markers"));
}

TEST_F(DataTabMarksTest, FiltersStartWithDevicesHiddenAndCountHiddenMarks)
{
    load();
    EXPECT_FALSE(marks.devicesShown());
    EXPECT_TRUE(marks.pointsShown());
    // Counts cover the whole list whatever the filters show: the device is counted here although
    // it is hidden.
    EXPECT_EQ(marks.deviceCount(), 1);
    EXPECT_EQ(marks.pointCount(), 1);
    EXPECT_FALSE(marks.isVisible(marks.marks()[1].marker));
    // Both filters flip, so the device appears and the point disappears, each independent of the
    // other.
    marks.toggleDevices();
    marks.togglePoints();
    EXPECT_TRUE(marks.isVisible(marks.marks()[1].marker));
    EXPECT_FALSE(marks.isVisible(marks.marks()[0].marker));
    EXPECT_EQ(marks.deviceCount(), 1);
}

}  // namespace
