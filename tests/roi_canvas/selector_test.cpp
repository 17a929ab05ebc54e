/*
 * Drives the region canvas with synthetic mouse and wheel events and checks the effects at both
 * ends: what the painter shows, and what the fake instrument or the picture source was asked. The
 * shared start is openWithTargets, which leaves target 1 on camera 0 with a picture and target 2
 * on camera 1 without one. A gesture changes the painter first; the setTarget request, its answer
 * and a possible toast come later, so the tests wait for these.
 */
#include "roi_canvas/model_support.h"
#include "roi_canvas/selector_fixture.h"
#include "ui/components/roi_selector/roi_camera_tile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QWheelEvent>

namespace {

using client::DisplayRect;
using roitest::frameIds;
using roitest::SelectorFixture;
using roitest::target;
using support::FakeInstrument;
using support::waitUntil;

const DisplayRect kOne{100, 100, 200, 200};
const DisplayRect kTwo{300, 300, 400, 400};

class Selector : public SelectorFixture {
protected:
    // Two targets, one per camera, a picture for camera 0, the canvas on camera 0.
    void openWithTargets()
    {
        // Targets are loaded first so that they are in the holder when the canvas opens; the
        // picture can only be delivered afterwards, as opening creates the source.
        load({target("1", 0, kOne), target("2", 1, kTwo)});
        open();
        source->deliver(0);
        support::processEvents();
    }
    [[nodiscard]] QStringList shownIds() const { return frameIds(*shown().rois()); }
    QToolButton* button(const char* name) const { return selector->findChild<QToolButton*>(QString::fromLatin1(name)); }
    void ctrlWheel(QPointF at, int angle)
    {
        // The turn is given as a vertical angle with no pixel delta; 120 is one wheel notch and a
        // positive angle zooms in.
        QWheelEvent event(at, single()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(single(), &event);
    }
};

TEST_F(Selector, DragMovesTheTargetThroughTheHolder)
{
    openWithTargets();
    EXPECT_EQ(sourceCalls.mid(0, 2), (QStringList{"backup", "initialize"}));
    EXPECT_EQ(shownIds(), QStringList{"1"});
    // The whole picture fills the view at scale one, so the drags below can use picture
    // coordinates directly.
    EXPECT_EQ(shown().displayRect(), (DisplayRect{0, 0, 640, 480}));

    // The press lies inside kOne and the last move is 20 right and 30 down of it, so
    // 100,100,200,200 becomes 120,130,220,230. The move in between must not be added on top, nor
    // cause a request of its own.
    drag({150, 150}, {{160, 165}, {170, 180}});
    EXPECT_EQ(bloc.state().selectedTargetId, QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    const DisplayRect moved{120, 130, 220, 230};
    const auto sent = instrument.rpcCalls("setTarget")[0].params["targets"][0];
    EXPECT_EQ(sent["targetId"], "1");
    EXPECT_EQ(sent["roi"], client::roiFromRect(moved).toJson());
    ASSERT_EQ(changed.size(), 1U);
    // The callback gets the rectangle as dragged, before any conversion to a stored region.
    EXPECT_EQ(changed[0].front().rect, moved);
    // The frame takes the rectangle the stored region gives back.
    EXPECT_EQ(shown().rois()->front().rect, client::roi2rect(client::roiFromRect(moved)));
    EXPECT_EQ(shown().selectedRect(), client::roi2rect(client::roiFromRect(moved)));
}

TEST_F(Selector, PlainClickSendsTheRegionExactlyAsRead)
{
    client::Target lossy = target("1", 0, kOne);
    // The region is set by hand, with factors 2 and 3, in place of the one made from kOne, so the
    // last check can tell the stored fields from a region recomputed out of the frame.
    lossy.roi = client::ROI::fromJson(client::Json{{"x", 700}, {"y", 500}, {"width", 49}, {"height", 40},
                                                   {"factorX", 2}, {"factorY", 3}});
    load({lossy});
    open();
    source->deliver(0);
    support::processEvents();
    const DisplayRect frame = shown().rois()->front().rect;
    const QPointF inside((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);

    drag(inside, {});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    EXPECT_EQ(instrument.rpcCalls("setTarget")[0].params["targets"][0]["roi"], lossy.roi.toJson());
}

// Qt turns a double click's second press into the double click itself: on the single
// view it is still a press, so holding it and dragging moves the frame.
TEST_F(Selector, DoubleClickOnTheSingleViewIsAPress)
{
    openWithTargets();
    // This click already ends one gesture and sends one request, so the double click that follows
    // must bring both counts to two.
    drag({150, 150}, {});
    mouse(single(), QEvent::MouseButtonDblClick, {150, 150}, Qt::LeftButton);
    mouse(single(), QEvent::MouseMove, {170, 180}, Qt::LeftButton);
    mouse(single(), QEvent::MouseButtonRelease, {170, 180}, Qt::NoButton);
    ASSERT_EQ(changed.size(), 2U) << "both presses end a gesture";
    const DisplayRect moved{120, 130, 220, 230};
    EXPECT_EQ(changed[1].front().rect, moved);
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 2; }));
    EXPECT_EQ(instrument.rpcCalls("setTarget")[1].params["targets"][0]["roi"], client::roiFromRect(moved).toJson());
}

TEST_F(Selector, RefusedMoveRestoresTheFrameWithAToastOnlyWhileShown)
{
    openWithTargets();
    // The toast carries the canvas's own text, not the instrument's busy, and the frame falls back
    // to kOne as its stored region gives it.
    instrument.onRpc("setTarget", FakeInstrument::refusal("500", "busy"));
    drag({150, 150}, {{170, 180}});
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Failed to move target"); }));
    ASSERT_TRUE(waitUntil([&] { return shown().rois()->front().rect == client::roi2rect(client::roiFromRect(kOne)); }));

    // A refusal that arrives after the canvas went shows nothing.
    support::processEvents();
    // The first toast is removed so that an empty text at the end can only mean that the second
    // refusal raised none.
    delete client::shownToast(&window);
    // Holding the answer back opens a gap in which the frame is already moved but not yet refused;
    // the canvas is hidden inside this gap.
    instrument.onRpc("setTarget", FakeInstrument::refusal("500", "busy").held());
    drag({150, 150}, {{170, 180}});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 2; }));
    const DisplayRect original = client::roi2rect(client::roiFromRect(kOne));
    EXPECT_NE(shown().rois()->front().rect, original);
    selector->hide();
    instrument.http().releaseHeld();
    // The frame is put back even while hidden; only the message depends on the canvas being shown.
    ASSERT_TRUE(waitUntil([&] { return shown().rois()->front().rect == original; }));
    support::processEvents();
    EXPECT_EQ(toast(), QString());
}

TEST_F(Selector, CalibrationModeEditsTheInstrumentHoldersRectangle)
{
    openWithTargets();
    device.add(client::UpdateFactoryCalibrationMode{true});
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"calibration"}; }));
    EXPECT_TRUE(logs.contains("Calibration mode changed===>: true"));
    EXPECT_EQ(shown().selectedRect(), device.state().calibrationRect);

    // The holder's rectangle moves by 10 in both directions, from 270,190,370,290 to
    // 280,200,380,300, and the press point lies inside the first.
    drag({300, 200}, {{310, 210}});
    EXPECT_EQ(device.state().calibrationRect, (DisplayRect{280, 200, 380, 300}));
    // Gives a queued request the chance to go out before its absence is checked.
    support::processEvents();
    EXPECT_TRUE(instrument.rpcCalls("setTarget").isEmpty());

    device.add(client::UpdateFactoryCalibrationMode{false});
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"1"}; }));
    EXPECT_FALSE(shown().selectedRect());
}

TEST_F(Selector, CamerasFollowTheHoldersAndTheSource)
{
    openWithTargets();
    source->deliver(1);
    // A target selected elsewhere on camera 1 brings its camera.
    bloc.add(client::TargetSelected{QStringLiteral("2")});
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"2"}; }));
    EXPECT_TRUE(sourceCalls.contains("select:1"));
    EXPECT_EQ(shown().selectedRect(), client::roi2rect(client::roiFromRect(kTwo)));

    // Zoomed in, a camera chosen elsewhere resets the zoom and shows its frames.
    ctrlWheel({320, 240}, 240);
    EXPECT_TRUE(button("roiZoomReset")->isVisible());
    // Here the source reports a change that nobody on the canvas asked for; frames and zoom must
    // follow before announce returns.
    source->announce(0);
    EXPECT_EQ(shownIds(), QStringList{"1"});
    EXPECT_FALSE(button("roiZoomReset")->isVisible());
    EXPECT_EQ(shown().displayRect(), (DisplayRect{0, 0, 640, 480}));
}

TEST_F(Selector, ControlBarSwitchesAndZoomReset)
{
    openWithTargets();
    auto* frames = button("roiFrames");
    EXPECT_EQ(frames->toolTip(), QStringLiteral("Hide Target"));
    frames->click();
    EXPECT_EQ(frames->toolTip(), QStringLiteral("Show Target"));
    EXPECT_FALSE(shown().showROIs());
    // Hidden frames cannot be hit, so a drag that would otherwise move target 1 selects nothing.
    drag({150, 150}, {{170, 180}});
    EXPECT_FALSE(bloc.state().selectedTargetId);
    frames->click();

    EXPECT_TRUE(shown().showTimestamp());  // attributes not loaded: the instrument is taken not to stamp
    button("roiTimestamp")->click();
    EXPECT_FALSE(shown().showTimestamp());
    EXPECT_EQ(button("roiTimestamp")->toolTip(), QStringLiteral("Show Timestamp"));

    const qsizetype before = sourceCalls.count("latest");
    button("roiRequest")->click();
    EXPECT_EQ(sourceCalls.count("latest"), before + 1);
    auto* tag = selector->findChild<QPushButton*>(QStringLiteral("roiCameraTag1"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text(), QStringLiteral("Vision Sensor 1"));
    tag->click();
    EXPECT_TRUE(sourceCalls.contains("select:1"));
    EXPECT_TRUE(tag->isChecked());
    EXPECT_FALSE(selector->findChild<QPushButton*>(QStringLiteral("roiCameraTag0"))->isChecked());
    // Back to camera 0 before zooming, as it is the one with a picture.
    selector->findChild<QPushButton*>(QStringLiteral("roiCameraTag0"))->click();

    ctrlWheel({320, 240}, 120);
    auto* reset = button("roiZoomReset");
    ASSERT_TRUE(reset->isVisible());
    EXPECT_GT(shown().displayRect().width(), 640);
    reset->click();
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(shown().displayRect(), (DisplayRect{0, 0, 640, 480}));

    // The grip folds the row away below the canvas.
    auto* row = selector->findChild<QScrollArea*>(QStringLiteral("roiControlRow"));
    const int shownTop = row->mapTo(selector, QPoint()).y();
    selector->findChild<QToolButton*>(QStringLiteral("roiGrip"))->click();
    EXPECT_EQ(row->mapTo(selector, QPoint()).y(), shownTop + 36);
}

TEST_F(Selector, OneCameraHasNoViewSwitchNorTagsAndStampedPicturesNoTimestamp)
{
    client::WyDeviceAttribute attribute;
    attribute.model = QStringLiteral("T8L");
    attribute.showTs = true;
    // The attributes say that the pictures carry a stamp already, so the canvas must not draw a
    // second one; they are set before the canvas opens.
    device.add(client::UpdateDeviceAttributes{attribute});
    open({0});
    EXPECT_FALSE(button("roiViewSwitch")->isVisible());
    EXPECT_EQ(selector->findChild<QPushButton*>(QStringLiteral("roiCameraTag0")), nullptr);
    EXPECT_FALSE(shown().showTimestamp());
}

// Expected grid for a number of cameras; rows counts a partly filled last row too, so 10 cameras
// in 3 columns give 4.
struct GridCase {
    int cameras;
    int columns;
    int rows;
};

void PrintTo(const GridCase& row, std::ostream* os) { *os << row.cameras << " cameras"; }

class Grids : public Selector, public testing::WithParamInterface<GridCase> {};

TEST_P(Grids, TiledViewLaysOutEveryCamera)
{
    const GridCase& c = GetParam();
    QList<qint64> ids;
    for (int i = 0; i < c.cameras; ++i)
        ids << i;
    load({target("1", 0, kOne)});
    open(ids);
    // Only camera 0 gets a picture, so its tile alone must hide the No image label.
    source->deliver(0);
    auto* viewSwitch = button("roiViewSwitch");
    EXPECT_EQ(viewSwitch->toolTip(), QStringLiteral("Stitching View"));
    viewSwitch->click();
    EXPECT_EQ(viewSwitch->toolTip(), QStringLiteral("Single View"));
    EXPECT_FALSE(single()->isVisible());

    const auto tiles = selector->findChildren<client::RoiCameraTile*>();
    ASSERT_EQ(tiles.size(), c.cameras);
    // Distinct left edges count the columns and distinct top edges the rows: five tiles in a 3 by
    // 2 grid give three and two, though one cell stays free.
    QSet<int> xs;
    QSet<int> ys;
    for (const auto* tile : tiles) {
        xs.insert(tile->x());
        ys.insert(tile->y());
        EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("roiTileName"))->text(),
                  QStringLiteral("Vision Sensor %1").arg(tile->cameraId()));
        const auto* empty = tile->findChild<QLabel*>(QStringLiteral("roiNoImage"));
        EXPECT_EQ(empty->text(), QStringLiteral("No image"));
        EXPECT_EQ(empty->isVisible(), tile->cameraId() != 0) << tile->cameraId();
    }
    EXPECT_EQ(xs.size(), c.columns);
    EXPECT_EQ(ys.size(), c.rows);
    // Camera 0's tile shows its frame.
    const auto* first = selector->findChild<client::RoiCameraTile*>(QStringLiteral("roiTile0"));
    EXPECT_EQ(frameIds(*first->view()->painter().rois()), QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Cameras, Grids,
                         testing::Values(GridCase{2, 2, 1}, GridCase{4, 2, 2}, GridCase{5, 3, 2}, GridCase{10, 3, 4}),
                         [](const auto& info) { return std::to_string(info.param.cameras); });

TEST_F(Selector, TapPicksATileAndADoubleTapOpensIt)
{
    openWithTargets();
    source->deliver(1);
    button("roiViewSwitch")->click();
    auto* tile1 = selector->findChild<client::RoiCameraTile*>(QStringLiteral("roiTile1"));
    ASSERT_NE(tile1, nullptr);
    QWidget* view1 = tile1->view();
    // A tap picks the camera but leaves the tiles up; only the double click below returns to the
    // single view.
    mouse(view1, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(view1, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_TRUE(sourceCalls.contains("select:1"));
    EXPECT_FALSE(single()->isVisible());

    QWidget* view0 = selector->findChild<client::RoiCameraTile*>(QStringLiteral("roiTile0"))->view();
    // On a tile the double click is a command of its own, whereas the single view treats it as a
    // press.
    mouse(view0, QEvent::MouseButtonDblClick, {20, 20}, Qt::LeftButton);
    EXPECT_TRUE(sourceCalls.contains("select:0"));
    EXPECT_TRUE(single()->isVisible());
    EXPECT_EQ(shownIds(), QStringList{"1"});
}

TEST_F(Selector, SaveImageWritesTheSingleViewOnly)
{
    openWithTargets();
    services.clock.setNow(1'767'000'000'123);
    button("roiSave")->click();
    const QString path = QDir(services.roots().documents).filePath(QStringLiteral("canvas_WY0001_1767000000123.png"));
    // Encoded and written off the UI thread; the message comes when the file is there.
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Image Saved To: ") + path);
    const QImage saved(path);
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_EQ(saved.pixelColor(320, 400), QColor(128, 128, 128));  // the picture, not the bar
    // The point lies on the top edge of kOne, halfway along.
    EXPECT_TRUE(QColor(saved.pixelColor(150, 100)).red() > 200);    // and the frame

    button("roiViewSwitch")->click();
    // A new time, so a second file would get a name of its own and raise the count below.
    services.clock.setNow(1'767'000'000'999);
    button("roiSave")->click();
    // With the tiles up nothing is captured and the refusal comes at once, without the wait a
    // written file needs.
    EXPECT_EQ(toast(), QStringLiteral("Failed to save image: Failed to get image data"));
    EXPECT_EQ(QDir(services.roots().documents).entryList({QStringLiteral("canvas_*")}, QDir::Files).size(), 1);
}

// An instrument id that cannot be a name segment never reaches the file name.
TEST_F(Selector, SaveImageOfAnUnsafeIdUsesTheFixedToken)
{
    // The id decides the file name, so this canvas is built by hand on holders of its own instead
    // of through open.
    support::DeviceHolders unsafe{services, QStringLiteral("/../../escape")};
    auto factory = [this]() -> std::unique_ptr<client::RoiPictureSource> {
        auto made = std::make_unique<roitest::FakePictureSource>(0, &sourceCalls);
        source = made.get();
        return made;
    };
    selector = new client::MultiCameraROISelector({}, unsafe.bloc, unsafe.device, *services, factory, &window);
    window.layout()->addWidget(selector);
    source->deliver(0);
    support::processEvents();
    services.clock.setNow(1'767'000'000'123);
    button("roiSave")->click();
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    const QString path = QDir(services.roots().documents).filePath(QStringLiteral("canvas_unknown_1767000000123.png"));
    EXPECT_EQ(toast(), QStringLiteral("Image Saved To: ") + path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(services.roots().documents).entryList({QStringLiteral("*.png")}, QDir::Files),
              QStringList{QFileInfo(path).fileName()});
    // The canvas refers to unsafe, which dies at the end of this test and before the fixture's
    // destructor, so it has to go first; the guarded pointer is then null and is not deleted
    // again.
    delete selector.data();
}

}  // namespace
