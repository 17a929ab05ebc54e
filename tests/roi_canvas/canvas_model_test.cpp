/*
 * Drives a RoiCanvasModel through pointer gestures, target lists, calibration and camera changes,
 * and checks the geometry it derives from them. Calls that produce events return them, and the
 * tests flatten these to strings such as "move:A@100,100,200,200", so both content and order are
 * compared. The model needs a picture size and a box before a press can hit anything. A gesture
 * runs start, update, end, and later gestures build on the selection, zoom and offset that earlier
 * ones left in the same model.
 */
#include "roi_canvas/model_support.h"

#include <gtest/gtest.h>

namespace {

using client::CanvasGesture;
using client::CanvasTarget;
using client::DisplayRect;
using client::RoiCanvasModel;
using roitest::edges;
using roitest::frameIds;
using roitest::words;

// The two frames overlap from 150 to 200 on both axes, so (120, 120) hits only A, (240, 240) only
// B, and (175, 175) both.
const DisplayRect kA{100, 100, 200, 200};
const DisplayRect kB{150, 150, 250, 250};

// A 640 × 480 picture of camera 0 in a box of the same size: display and picture
// space coincide at zoom 1.
class CanvasModel : public testing::Test {
protected:
    CanvasModel()
    {
        // Only camera 0 gets a picture size here; tests that switch to camera 1 supply one
        // themselves.
        model.setPictureSize(0, QSizeF(640, 480));
        model.setBox(QSizeF(640, 480));
    }

    // Drops the returned events, so tests that expect a camera switch call observeTargets
    // directly. Leaving out the selection means the target holder has none, which keeps the
    // canvas's own.
    void frames(QList<CanvasTarget> targets, std::optional<QString> selected = std::nullopt)
    {
        (void)model.observeTargets(std::move(targets), std::move(selected));
    }
    QStringList press(QPointF p, int pointers = 1) { return words(model.start(CanvasGesture{p, {}, 1, pointers})); }
    // Moving or resizing a frame works from the position p, so those drags leave delta at zero;
    // panning the picture uses delta.
    void drag(QPointF p, QPointF delta = {}) { (void)model.update(CanvasGesture{p, delta, 1, 1}); }
    // The scale is a factor on the zoom held when the fingers went down, not an absolute zoom: 0.5
    // after a zoom of 2 gives 1.
    void pinch(QPointF p, double scale) { (void)model.update(CanvasGesture{p, {}, scale, 2}); }
    QStringList release(int pointers = 1) { return words(model.end(pointers)); }
    // A full press and release that selects the frame under p.
    void click(QPointF p)
    {
        (void)press(p);
        (void)release();
    }

    RoiCanvasModel model;
};

TEST(CanvasGeometry, DisplayRectangleFillsOneAxisAndCentresTheOther)
{
    struct Row {
        QSizeF box;
        QSizeF picture;
        double scale;
        QPointF offset;
        DisplayRect expected;
    };
    // In the wider box the height limits the picture to 640 × 480, leaving (1000 - 640) / 2 = 180
    // on each side. In the last row zoom 2 gives 1280 × 960 centred on (320 + 10, 240 - 20), so
    // the left edge is 330 - 640 = -310 and the top 220 - 480 = -260.
    const Row rows[] = {
        {{640, 480}, {640, 480}, 1, {}, {0, 0, 640, 480}},
        {{800, 600}, {640, 480}, 1, {}, {0, 0, 800, 600}},          // equal aspect
        {{1000, 480}, {640, 480}, 1, {}, {180, 0, 820, 480}},       // wider box
        {{640, 600}, {640, 480}, 1, {}, {0, 60, 640, 540}},         // taller box
        {{640, 480}, {640, 480}, 2, {10, -20}, {-310, -260, 970, 700}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RoiCanvasModel::calculateImageDisplayRect(r.box, r.picture, r.scale, r.offset), r.expected)
            << edges(r.expected).toStdString();
}

TEST(CanvasGeometry, TiledGridsAndFittedBoxes)
{
    // Rows are the count divided by the columns, rounded up: 5 in 3 columns need 2 rows. Ten
    // pictures still get 3 columns and grow to a fourth row instead.
    const std::pair<int, std::pair<int, int>> grids[] = {
        {1, {1, 1}}, {2, {2, 1}}, {3, {2, 2}}, {4, {2, 2}}, {5, {3, 2}}, {9, {3, 3}}, {10, {3, 4}}};
    for (const auto& [n, grid] : grids) {
        EXPECT_EQ(RoiCanvasModel::tiledColumns(n), grid.first) << n;
        EXPECT_EQ(RoiCanvasModel::tiledRows(n), grid.second) << n;
    }
    // The 4:3 picture is fitted into the second size: a height of 300 allows a width of 400, and
    // below, a width of 300 allows a height of 225.
    EXPECT_EQ(RoiCanvasModel::singleViewBox({640, 480}, {1000, 300}, QSizeF(640, 480)), QSizeF(400, 300));
    EXPECT_EQ(RoiCanvasModel::singleViewBox({640, 480}, {300, 1000}, QSizeF(640, 480)), QSizeF(300, 225));
    // With no picture there is no shape to fit, and the box stays at the first size although there
    // is room for more.
    EXPECT_EQ(RoiCanvasModel::singleViewBox({640, 480}, {1000, 1000}, std::nullopt), QSizeF(640, 480));
}

TEST_F(CanvasModel, TouchMappingIsHalfOpenAndNeedsAPicture)
{
    model.setBox(QSizeF(1000, 480));  // picture drawn from x 180 to 820
    EXPECT_EQ(model.mapTouchToImage({180, 0}), QPointF(0, 0));
    EXPECT_EQ(model.mapTouchToImage({500, 240}), QPointF(320, 240));
    // Left and top edges belong to the picture, right and bottom do not: x 820 would map to 640,
    // one past the last column.
    EXPECT_FALSE(model.mapTouchToImage({820, 100}));
    EXPECT_FALSE(model.mapTouchToImage({300, 480}));
    EXPECT_FALSE(model.mapTouchToImage({179.9, 100}));
    EXPECT_EQ(RoiCanvasModel::mapImageRectToDisplay(kA, model.imageDisplayRect(), QSizeF(640, 480)),
              (DisplayRect{280, 100, 380, 200}));
    // Without a picture size there is no scale to map with, and the result is the default
    // rectangle.
    EXPECT_EQ(RoiCanvasModel::mapImageRectToDisplay(kA, model.imageDisplayRect(), std::nullopt), DisplayRect{});

    RoiCanvasModel empty;
    empty.setBox(QSizeF(640, 480));
    EXPECT_FALSE(empty.mapTouchToImage({10, 10}));
}

// One gesture on frames A and B (B later in the list, drawn over A).
struct GestureCase {
    const char* name;
    // Needed by the move and resize cases that expect no select event, since the corner's resize
    // zone counts only for a frame that is already selected.
    std::optional<QPointF> selectFirst;  // a click before the gesture
    QPointF pressAt;
    std::vector<QPointF> moves;
    // Empty when the press lands on the selected frame or in its resize zone, because the
    // selection does not change.
    QStringList atPress;
    QStringList atRelease;
    std::optional<DisplayRect> finalRect;  // the selected frame afterwards
};

class Gestures : public CanvasModel, public testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, PressDragRelease)
{
    const GestureCase& c = GetParam();
    frames({{"A", 0, kA}, {"B", 0, kB}});
    // The events of this click are discarded, so atPress and atRelease describe the second gesture
    // alone.
    if (c.selectFirst)
        click(*c.selectFirst);
    EXPECT_EQ(press(c.pressAt), c.atPress);
    for (const QPointF& p : c.moves)
        drag(p);
    EXPECT_EQ(release(), c.atRelease);
    EXPECT_EQ(model.selectedRect(), c.finalRect);
    if (c.finalRect) {
        // The list entry of the selected frame follows the drag.
        for (const auto& entry : *model.rois()) {
            if (entry.id == model.selectedId()) {
                EXPECT_EQ(entry.rect, *c.finalRect);
            }
        }
    }
}

// Limits keep the frame's size when moving: a drag by (480, 320) would put A at 580..680, so it
// stops at 540..640. The resize zone runs from the corner at 200 to 230, both included. A resize
// adds the pointer's travel to the corner instead of jumping to the pointer: from (230, 230) to
// (250, 240) gives 200 + 20 and 200 + 10. Dragging far back stops at 10 × 10. The point (231, 251)
// is past the zone and also below B's excluded bottom edge at 250, so nothing is hit.
INSTANTIATE_TEST_SUITE_P(
    Table, Gestures,
    testing::Values(
        GestureCase{"pressInsideSelects", {}, {120, 120}, {}, {"select:A"}, {"rois", "move:A@100,100,200,200"}, kA},
        GestureCase{"topLeftEdgesAreInside", {}, {100, 100}, {}, {"select:A"}, {"rois", "move:A@100,100,200,200"}, kA},
        GestureCase{"rightEdgeIsOutside", {}, {200, 120}, {}, {"select:-"}, {"rois"}, {}},
        GestureCase{"bottomEdgeIsOutside", {}, {120, 200}, {}, {"select:-"}, {"rois"}, {}},
        GestureCase{"overlapPicksTheLaterEntry", {}, {175, 175}, {}, {"select:B"}, {"rois", "move:B@150,150,250,250"}, kB},
        GestureCase{"selectAndMoveInOneGesture", {}, {120, 120}, {{130, 140}}, {"select:A"},
                    {"rois", "move:A@110,120,210,220"}, DisplayRect{110, 120, 210, 220}},
        GestureCase{"moveIsMeasuredFromThePress", QPointF{120, 120}, {120, 120}, {{125, 125}, {130, 140}}, {},
                    {"rois", "move:A@110,120,210,220"}, DisplayRect{110, 120, 210, 220}},
        GestureCase{"moveStopsAtThePictureEdge", QPointF{120, 120}, {150, 150}, {{630, 470}}, {},
                    {"rois", "move:A@540,380,640,480"}, DisplayRect{540, 380, 640, 480}},
        GestureCase{"moveStopsAtTheOrigin", QPointF{120, 120}, {150, 150}, {{10, 10}}, {},
                    {"rois", "move:A@0,0,100,100"}, DisplayRect{0, 0, 100, 100}},
        GestureCase{"resizeZoneStartsAtTheCorner", QPointF{120, 120}, {200, 200}, {{230, 220}}, {},
                    {"rois", "move:A@100,100,230,220"}, DisplayRect{100, 100, 230, 220}},
        GestureCase{"resizeZoneEndsInclusive", QPointF{120, 120}, {230, 230}, {{240, 235}, {250, 240}}, {},
                    {"rois", "move:A@100,100,220,210"}, DisplayRect{100, 100, 220, 210}},
        GestureCase{"beyondTheZoneDeselects", QPointF{120, 120}, {231, 251}, {{260, 220}}, {"select:-"}, {"rois"}, {}},
        GestureCase{"resizeKeepsTheMinimumSize", QPointF{120, 120}, {200, 200}, {{20, 20}}, {},
                    {"rois", "move:A@100,100,110,110"}, DisplayRect{100, 100, 110, 110}},
        GestureCase{"pressOutsideTheSelectedFrameSelectsAnother", QPointF{120, 120}, {240, 240}, {}, {"select:B"},
                    {"rois", "move:B@150,150,250,250"}, kB}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasModel, ResizeZoneBeatsTheOverlappingFrame)
{
    // B covers A's corner zone; with A selected, a press there resizes A.
    frames({{"A", 0, kA}, {"B", 0, kB}});
    click({120, 120});
    // The point lies inside B as well, yet no select event comes: the zone of the selected frame
    // is tested before the frames themselves.
    EXPECT_EQ(press({210, 210}), QStringList{});
    drag({220, 215});
    EXPECT_EQ(release(), (QStringList{"rois", "move:A@100,100,210,205"}));
}

TEST_F(CanvasModel, FrameWiderThanThePictureIsNarrowedAtTheFirstMove)
{
    // At 710 wide the frame cannot fit in 640 at any position, so limiting the move alone would
    // not be enough.
    frames({{"W", 0, DisplayRect{-10, 100, 700, 200}}});
    click({300, 150});
    (void)press({300, 150});
    // One pixel is enough to trigger the narrowing to 0..640; the vertical edges stay because the
    // pointer moved only sideways.
    drag({301, 150});
    EXPECT_EQ(release(), (QStringList{"rois", "move:W@0,100,640,200"}));
}

TEST_F(CanvasModel, PressWithoutPictureOrOutsideItChangesNothing)
{
    frames({{"A", 0, kA}});
    click({120, 120});
    model.setBox(QSizeF(1000, 480));  // picture from x 180; A shown at 280..380
    // This point is in the empty margin left of the picture. It has no picture coordinates, so the
    // selection is kept, unlike a press on bare picture, which clears it.
    EXPECT_EQ(press({100, 100}), QStringList{});
    EXPECT_EQ(model.selectedId(), QStringLiteral("A"));
    (void)release();

    // An empty size takes the picture away. The press below would be over A at 280..380 if the
    // picture were still there.
    model.setPictureSize(0, QSizeF());
    EXPECT_EQ(press({300, 150}), QStringList{});
    EXPECT_EQ(model.selectedId(), QStringLiteral("A"));
}

TEST_F(CanvasModel, TwoPointerEndsAndHiddenFramesSendNothing)
{
    frames({{"A", 0, kA}});
    click({120, 120});
    // Two fingers start a pinch, so even a press on a frame reports no selection.
    EXPECT_EQ(press({120, 120}, 2), QStringList{});
    EXPECT_EQ(release(2), QStringList{});

    // A resize cut short by a second finger does not turn the next press into one.
    (void)press({205, 205});
    // The press at (205, 205) began a resize of A; ending with two pointers sends neither the list
    // nor a move.
    EXPECT_EQ(release(2), QStringList{});
    (void)press({150, 150});
    drag({160, 150});
    // Both left and right edges moved by 10. A resize left over from the previous gesture would
    // have given 100,100,210,200.
    EXPECT_EQ(release(), (QStringList{"rois", "move:A@110,100,210,200"}));

    model.toggleROIVisibility();
    // With visible frames this press beside A would send "select:-"; while they are hidden the
    // selection is left alone.
    EXPECT_EQ(press({50, 50}), QStringList{});
    drag({60, 60}, {10, 10});
    EXPECT_EQ(release(), QStringList{});
    EXPECT_EQ(model.selectedId(), QStringLiteral("A"));
    EXPECT_EQ(model.imageOffset(), QPointF());  // zoom 1: no pan
}

TEST_F(CanvasModel, CalibrationModeEditsTheCalibrationFrame)
{
    frames({{"A", 0, kA}});
    // Only records the flag and rectangle. The frames are swapped by calibrationFlagChanged, so
    // that call has to follow.
    model.observeDevice(true, DisplayRect{270, 190, 370, 290});
    EXPECT_EQ(words(model.calibrationFlagChanged()), QStringList{});
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"calibration"});
    EXPECT_EQ(model.rois()->front().label, QStringLiteral("Calibration"));
    EXPECT_EQ(model.selectedId(), QStringLiteral("calibration"));

    // Selected from the start: a drag ends with the new rectangle for the instrument holder.
    (void)press({300, 200});
    drag({310, 210});
    EXPECT_EQ(release(), (QStringList{"rois", "calibration@280,200,380,300"}));

    // A press beside it clears the selection; ends send nothing until it is pressed again.
    EXPECT_EQ(press({10, 10}), QStringList{"select:-"});
    EXPECT_EQ(release(), QStringList{"rois"});
    EXPECT_EQ(press({300, 220}), QStringList{"select:calibration"});
    // A press and release without a move still sends the rectangle, here the one left by the
    // earlier drag.
    EXPECT_EQ(release(), (QStringList{"rois", "calibration@280,200,380,300"}));

    // Target changes are not shown while calibrating; a new rectangle alone does not resync.
    frames({{"A", 0, kA}, {"B", 0, kB}});
    model.observeDevice(true, DisplayRect{0, 0, 50, 50});
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"calibration"});
    EXPECT_EQ(model.rois()->front().rect, (DisplayRect{280, 200, 380, 300}));

    model.observeDevice(false, DisplayRect{0, 0, 50, 50});
    (void)model.calibrationFlagChanged();
    // B arrived during calibration, so the target list was remembered while hidden and is applied
    // on leaving.
    EXPECT_EQ(frameIds(*model.rois()), (QStringList{"A", "B"}));
}

TEST_F(CanvasModel, PinchClampsTheZoomAndTheNextPanClampsTheOffset)
{
    struct Row {
        double factor;
        double scale;
    };
    // Covers both limits: 0.5 is raised to 1 and 20 is cut to 8.
    for (const Row& r : {Row{0.5, 1}, Row{1, 1}, Row{3, 3}, Row{20, 8}}) {
        // Factors multiply the current zoom, so each row has to start again from 1.
        model.normalSize();
        (void)press({320, 240}, 2);
        pinch({320, 240}, r.factor);
        EXPECT_EQ(release(2), QStringList{});
        EXPECT_DOUBLE_EQ(model.scale(), r.scale) << r.factor;
    }

    // o = base + (p − focal) − (focal − base) × (s / base − 1), unclamped.
    model.normalSize();
    (void)press({100, 100}, 2);
    pinch({110, 100}, 2);
    // With base offset 0 and base zoom 1, the finger travel adds (10, 0) and doubling about (100,
    // 100) subtracts (100, 100).
    EXPECT_EQ(model.imageOffset(), QPointF(-90, -100));
    EXPECT_EQ(model.imageDisplayRect(), (DisplayRect{-410, -340, 870, 620}));
    (void)release(2);

    // Zoom back out: off-centre until a pan, which snaps it back at zoom 1.
    (void)press({0, 0}, 2);
    pinch({0, 0}, 0.5);
    (void)release(2);
    EXPECT_DOUBLE_EQ(model.scale(), 1);
    // Halving about (0, 0) halves the old offset of (-90, -100). The pinch itself does not limit
    // the offset, so the picture is left off-centre.
    EXPECT_EQ(model.imageOffset(), QPointF(-45, -50));
    // With the frames hidden, a one-finger drag pans the picture.
    model.toggleROIVisibility();
    (void)press({300, 300});
    drag({301, 300}, {1, 0});
    (void)release();
    EXPECT_EQ(model.imageOffset(), QPointF());

    // Zoomed in, a pan stops where the picture's edge meets the box's.
    (void)press({320, 240}, 2);
    pinch({320, 240}, 2);
    (void)release(2);
    (void)press({300, 300});
    drag({0, 0}, {-5000, 5000});
    (void)release();
    // At zoom 2 the picture is 1280 × 960 and overhangs the box by 320 and 240 on each side, which
    // are the furthest offsets allowed.
    EXPECT_EQ(model.imageOffset(), QPointF(-320, 240));

    // With a box but no picture size, a pinch by 4 leaves the zoom at 1.
    RoiCanvasModel empty;
    empty.setBox(QSizeF(640, 480));
    (void)empty.start(CanvasGesture{{10, 10}, {}, 1, 2});
    (void)empty.update(CanvasGesture{{10, 10}, {}, 4, 2});
    EXPECT_DOUBLE_EQ(empty.scale(), 1);
}

TEST_F(CanvasModel, FramesFollowTheTargetHolder)
{
    // C sits between the others but belongs to camera 1, so it is left out and the order of the
    // rest is kept.
    frames({{"A", 0, kA}, {"C", 1, kB}, {"B", 0, kB}});
    EXPECT_EQ(frameIds(*model.rois()), (QStringList{"A", "B"}));
    EXPECT_EQ(model.rois()->front().label, QStringLiteral("A"));

    // A selection on this camera is taken; none keeps the canvas's own.
    frames({{"A", 0, kA}, {"C", 1, kB}, {"B", 0, kB}}, QStringLiteral("B"));
    EXPECT_EQ(model.selectedId(), QStringLiteral("B"));
    frames({{"A", 0, kA}, {"B", 0, kB}});
    EXPECT_EQ(model.selectedId(), QStringLiteral("B"));

    // A target selected on another camera switches to it.
    model.setPictureSize(1, QSizeF(640, 480));
    EXPECT_EQ(words(model.observeTargets({{"A", 0, kA}, {"C", 1, kB}}, QStringLiteral("C"))),
              (QStringList{"camera:1", "pictures"}));
    EXPECT_EQ(model.selectedCameraId(), 1);
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"C"});
    EXPECT_EQ(model.selectedRect(), kB);

    // Switching away is not undone by the selection left on camera 1, nor by a later
    // list with that same selection; the hidden frame's selection is dropped.
    EXPECT_EQ(words(model.switchCamera(0)), (QStringList{"camera:0", "pictures"}));
    EXPECT_EQ(model.selectedCameraId(), 0);
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"A"});
    EXPECT_FALSE(model.selectedId());
    // C has a new rectangle here but the selection is the same, so the list is taken over without
    // a camera switch.
    EXPECT_EQ(words(model.observeTargets({{"A", 0, kA}, {"C", 1, kA}}, QStringLiteral("C"))), QStringList{});
    EXPECT_EQ(model.selectedCameraId(), 0);

    // Tiles show the frames of the list on their camera; a camera's tile marks the
    // frame that was selected when the user left it.
    EXPECT_EQ(frameIds(model.tileFrames(0)), QStringList{"A"});
    // C is in the target list, but the shown frames are built for the selected camera, now 0, so
    // this tile stays empty until the switch below.
    EXPECT_EQ(frameIds(model.tileFrames(1)), QStringList{});
    (void)model.switchCamera(1);
    EXPECT_EQ(frameIds(model.tileFrames(1)), QStringList{"C"});
    // This is C's rectangle from the latest list, not the kB it had when first selected.
    EXPECT_EQ(model.tileSelectedRect(1), kA);
    EXPECT_EQ(model.tileSelectedRect(0), std::nullopt);
    model.toggleROIVisibility();
    EXPECT_EQ(frameIds(model.tileFrames(1)), QStringList{});

    // A deleted target's frame is no longer selected.
    model.toggleROIVisibility();
    frames({{"C", 1, kA}}, QStringLiteral("C"));
    EXPECT_EQ(model.selectedId(), QStringLiteral("C"));
    // The holder still names C, but with no such target there is no rectangle to select.
    frames({}, QStringLiteral("C"));
    EXPECT_FALSE(model.selectedRect());
    EXPECT_EQ(press({120, 120}), QStringList{"select:-"});
}

TEST_F(CanvasModel, CameraSwitchesKeepOrResetTheZoom)
{
    frames({{"A", 0, kA}, {"C", 1, kB}});
    model.setPictureSize(1, QSizeF(640, 480));
    (void)press({320, 240}, 2);
    pinch({320, 240}, 2);
    (void)release(2);

    // Switching to the camera already shown is a no-op and sends no events.
    EXPECT_EQ(words(model.switchCamera(0)), QStringList{});
    EXPECT_EQ(words(model.switchCamera(1)), (QStringList{"camera:1", "pictures"}));
    // A switch made through the canvas keeps the zoom, whereas an announced camera change below
    // resets zoom and offset.
    EXPECT_DOUBLE_EQ(model.scale(), 2);
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"C"});

    EXPECT_EQ(words(model.cameraAnnounced(1)), QStringList{});
    // The change is applied, as the frames below show, but no camera event is sent back for a
    // camera that was announced from outside.
    EXPECT_EQ(words(model.cameraAnnounced(0)), QStringList{});
    EXPECT_DOUBLE_EQ(model.scale(), 1);
    EXPECT_EQ(model.imageOffset(), QPointF());
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"A"});

    // A camera list without the shown camera moves to its first id.
    EXPECT_EQ(words(model.cameraIdsChanged({0, 1})), QStringList{});
    // Camera 0 is missing, so the canvas moves to 1 and asks only for pictures, without a camera
    // event.
    EXPECT_EQ(words(model.cameraIdsChanged({1, 2})), QStringList{"pictures"});
    EXPECT_EQ(model.selectedCameraId(), 1);
    EXPECT_EQ(frameIds(*model.rois()), QStringList{"C"});
    // An empty list has no first id to move to, so nothing is sent.
    EXPECT_EQ(words(model.cameraIdsChanged({})), QStringList{});
}

TEST_F(CanvasModel, DragKeepsTheListObjectAndResyncReplacesIt)
{
    frames({{"A", 0, kA}});
    const auto before = model.rois();
    (void)press({120, 120});
    drag({130, 120});
    // Compares the list objects, not their contents: the drag changes the entry inside the
    // existing list.
    EXPECT_EQ(model.rois(), before);
    (void)release();
    // The rectangle equals the one the drag produced, 100 + 10 and 200 + 10, so the new list
    // object comes from the resync and not from a difference in values.
    frames({{"A", 0, DisplayRect{110, 100, 210, 200}}});
    EXPECT_NE(model.rois(), before);
}

TEST_F(CanvasModel, EnteringTheSingleViewResetsTheZoom)
{
    (void)press({320, 240}, 2);
    pinch({320, 240}, 3);
    (void)release(2);
    // The model starts in the single view, so the first toggle leaves it and keeps the zoom; only
    // the way back resets it.
    model.toggleViewMode();
    EXPECT_EQ(model.viewMode(), client::ViewMode::tiled);
    EXPECT_DOUBLE_EQ(model.scale(), 3);
    model.toggleViewMode();
    EXPECT_EQ(model.viewMode(), client::ViewMode::single);
    EXPECT_DOUBLE_EQ(model.scale(), 1);
}

}  // namespace
