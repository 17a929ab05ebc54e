// The motorised families' canvases over the real holders and a FakeInstrument: a
// transfer frame's edit stored as the target's transfer region, the host's cruise
// choice, and the M9 camera switch through the picture source.

#include "roi_canvas/model_support.h"
#include "roi_canvas/selector_fixture.h"

#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

namespace {

using client::RoiFamily;
using client::CruiseChoice;
using client::DisplayRect;
using roitest::frameIds;
using support::FakeInstrument;
using support::waitUntil;

const DisplayRect kOwn{100, 100, 200, 200};
// Where kOwn is drawn once stored in instrument pixels.
const DisplayRect kOwnShown = client::roi2rect(client::roiFromRect(kOwn));
// A square 150 on a side centred on (320, 240): 320 - 75 = 245 and 240 - 75 = 165. The tests
// expect a transfer frame here while its target has no traRoi yet.
const DisplayRect kDefaultBox{245, 165, 395, 315};

// Builds a target standing at one point of a cruise path. A given seenAt replaces
// transitionRelation; left empty, whatever roitest::target set stays. In these tests a target at
// point 3 with seenAt {2} appears as a transfer frame once the host chooses point 2.
client::Target cruising(const QString& id, qint64 camera, qint64 path, qint64 point, std::vector<qint64> seenAt = {},
                        const DisplayRect& own = kOwn)
{
    client::Target t = roitest::target(id, camera, own);
    t.cruisingPath = path;
    t.cruisingPoint = point;
    if (!seenAt.empty())
        t.transitionRelation = std::move(seenAt);
    return t;
}

class FamilySelector : public roitest::SelectorFixture {
protected:
    [[nodiscard]] QStringList labels() const
    {
        QStringList out;
        // An entry without a label still adds an empty string, so the list keeps one item per
        // frame, in frame order.
        for (const auto& entry : *shown().rois())
            out << entry.label.value_or(QString());
        return out;
    }
    // Calls count from 0 and must already have arrived, which is why the tests wait for the number
    // of setTarget calls first. Only the first entry of the targets array is read.
    [[nodiscard]] client::Json sentTarget(qsizetype call) const
    {
        return instrument.rpcCalls("setTarget").at(call).params["targets"][0];
    }
    // The id must be one the bloc holds, as the result of find is used unchecked.
    [[nodiscard]] const client::Target& held(const QString& id) const { return bloc.state().find(id)->get(); }
    QToolButton* button(const char* name) const { return selector->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // findChild gives nullptr for a tag that was never built, which the tests tell apart from a
    // widget that exists but is hidden.
    QPushButton* tag(qint64 camera) const
    {
        return selector->findChild<QPushButton*>(QStringLiteral("roiCameraTag%1").arg(camera));
    }
    void zoomIn()
    {
        const QPointF at(320, 240);
        // An angle of 240 is two wheel notches of 120. sendEvent delivers before it returns, so
        // the caller need not wait.
        QWheelEvent event(at, single()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(single(), &event);
    }
};

TEST_F(FamilySelector, M7TransferFrameEditIsStoredAsTheTransferRegion)
{
    const client::Target own = cruising("A", 0, 1, 2);
    const client::Target other = cruising("F", 0, 1, 3, {2}, DisplayRect{20, 300, 80, 360});
    load({own, other});
    openFamily(RoiFamily::m7, {});
    source->deliver(4);  // the one picture, whatever camera it names
    support::processEvents();
    EXPECT_TRUE(shown().rois()->empty());

    // The host's choice shows the frames at once.
    selector->setCruise(CruiseChoice{1, 2});
    // A stands at the chosen point 2 and shows its own region. F stands at point 3 but is seen
    // from 2, so it comes as a transfer frame, marked by the apostrophe.
    EXPECT_EQ(labels(), (QStringList{"A", "'F"}));
    EXPECT_EQ(shown().rois()->back().rect, kDefaultBox);

    // (300, 200) lies inside the default box and outside A's frame, so the drag takes F. Two steps
    // of 5 make 10 in all: 245 becomes 255 and 165 becomes 175.
    drag({300, 200}, {{305, 205}, {310, 210}});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    const DisplayRect moved{255, 175, 405, 325};
    const client::Json sent = sentTarget(0);
    EXPECT_EQ(sent["targetId"], "F");
    EXPECT_EQ(sent["traRoi"], client::roiFromRect(moved).toJson());
    // The edit touches traRoi alone: the own region goes out unchanged, and so does F's own point
    // 3, not the host's chosen 2.
    EXPECT_EQ(sent["roi"], other.roi.toJson());
    EXPECT_EQ(sent["cruisingPath"], 1);
    EXPECT_EQ(sent["cruisingPoint"], 3);
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().isLoading && held("F").traRoi.has_value(); }));
    // Compared through roi2rect and not with `moved`, because storing in instrument pixels may
    // round the rectangle.
    EXPECT_EQ(shown().rois()->back().rect, client::roi2rect(*held("F").traRoi));
    EXPECT_EQ(shown().selectedRect(), client::roi2rect(*held("F").traRoi));
    EXPECT_TRUE(toast().isEmpty());

    // The own frame still moves the target's region.
    drag({150, 150}, {{160, 160}});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 2; }));
    // The second drag starts from the stored region as drawn, so the expected edges build on
    // kOwnShown and not on kOwn.
    const double left = kOwnShown.left + 10;
    const double top = kOwnShown.top + 10;
    const DisplayRect ownMoved{left, top, left + kOwnShown.width(), top + kOwnShown.height()};
    EXPECT_EQ(sentTarget(1)["roi"], client::roiFromRect(ownMoved).toJson());
}

TEST_F(FamilySelector, TransferFrameLeftWhereItWasKeepsItsRegionExactly)
{
    // B stands at point 3, so under the choice {1, 2} only its transfer frame is listed. Odd
    // values with unequal factors make it likely that a region recalculated from its drawn
    // rectangle would differ.
    client::Target other = cruising("B", 0, 1, 3, {2});
    other.traRoi = client::ROI::fromJson(client::Json{{"x", 701}, {"y", 501}, {"width", 49}, {"height", 41},
                                                      {"factorX", 2}, {"factorY", 3}});
    load({other});
    openFamily(RoiFamily::m9, {1, 2}, {0});
    source->deliver(0);
    support::processEvents();
    ASSERT_EQ(labels(), QStringList{"'B"});
    const DisplayRect frame = shown().rois()->front().rect;

    // A drag without steps still sends setTarget, which must then carry the stored region itself.
    drag({(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}, {});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    EXPECT_EQ(sentTarget(0)["traRoi"], other.traRoi->toJson());
}

TEST_F(FamilySelector, RefusedTransferEditRollsBackWithoutAMessage)
{
    load({cruising("F", 0, 1, 3, {2})});
    instrument.onRpc(QStringLiteral("setTarget"), FakeInstrument::refusal("500", QStringLiteral("busy")));
    openFamily(RoiFamily::m7, {1, 2});
    source->deliver(0);
    support::processEvents();

    drag({300, 200}, {{330, 230}});
    // The call is awaited first because the frame also stood at kDefaultBox before the drag: the
    // rollback condition alone could hold before anything was sent.
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().isLoading && shown().rois()->front().rect == kDefaultBox; }));
    EXPECT_FALSE(held("F").traRoi.has_value());
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(FamilySelector, ControlBarsOfferNoViewSwitchAndM7NoCameras)
{
    load({});
    openFamily(RoiFamily::m7, {1, 2});
    EXPECT_FALSE(button("roiViewSwitch")->isVisible());
    // Unlike the view switch, which exists but stays hidden, a camera tag is not built at all for
    // M7.
    EXPECT_EQ(tag(0), nullptr);
    delete selector.data();

    openFamily(RoiFamily::m9, {}, {0, 1});
    EXPECT_FALSE(button("roiViewSwitch")->isVisible());
    ASSERT_NE(tag(1), nullptr);
    EXPECT_EQ(tag(1)->text(), QStringLiteral("Vision Sensor 1"));
    // A camera list from the host is not followed.
    selector->setCameraIds({0, 1, 2});
    EXPECT_EQ(tag(2), nullptr);
}

TEST_F(FamilySelector, M9TagSwitchesThroughThePictureSourceOnce)
{
    load({cruising("A", 0, 1, 2), cruising("H", 1, 1, 2)});
    openFamily(RoiFamily::m9, {}, {0, 1}, 0, true);
    source->deliver(0);
    source->deliver(1);
    support::processEvents();
    zoomIn();
    // The later checks on this button say something about the zoom only if it was showing before
    // the switch.
    ASSERT_TRUE(button("roiZoomReset")->isVisible());
    sourceCalls.clear();

    tag(1)->click();
    EXPECT_EQ(sourceCalls.filter("select:"), QStringList{"select:1"});
    EXPECT_EQ(frameIds(*shown().rois()), QStringList{"H"});
    EXPECT_TRUE(button("roiZoomReset")->isVisible());  // an own switch keeps the zoom

    // The tags follow the instrument state.
    device.add(client::SelectedCameraId{1});
    // The canvas has already switched at the click; the checked tag is awaited separately, after
    // the SelectedCameraId event.
    ASSERT_TRUE(waitUntil([&] { return tag(1)->isChecked(); }));
    EXPECT_FALSE(tag(0)->isChecked());

    // A camera chosen elsewhere resets the zoom.
    source->announce(0);
    EXPECT_EQ(frameIds(*shown().rois()), QStringList{"A"});
    EXPECT_FALSE(button("roiZoomReset")->isVisible());
}

TEST_F(FamilySelector, M9SelectedTargetPinsItsCamera)
{
    load({cruising("A", 0, 1, 2), cruising("H", 1, 1, 2)});
    openFamily(RoiFamily::m9, {1, 2}, {0, 1}, 0, true);
    source->deliver(0);
    source->deliver(1);
    support::processEvents();

    // A selection made elsewhere on camera 1 brings the canvas there.
    bloc.add(client::TargetSelected{QStringLiteral("H")});
    ASSERT_TRUE(waitUntil([&] { return frameIds(*shown().rois()) == QStringList{"H"}; }));
    EXPECT_EQ(shown().selectedRect(), kOwnShown);
    EXPECT_EQ(source->currentCameraId(), 1);
    device.add(client::SelectedCameraId{1});  // as the picture source records it in the app
    ASSERT_TRUE(waitUntil([&] { return tag(1)->isChecked(); }));
    sourceCalls.clear();

    // Tapping the other tag comes straight back, and stays.
    tag(0)->click();
    // The state expected below is also the state before the tap, so waiting for it would succeed
    // at once. Running the events gives the switch and its return time to happen.
    support::processEvents();
    // H is still selected and belongs to camera 1, so the switch to 0 is followed by one back to
    // 1. Exactly two calls also show that the canvas does not keep alternating.
    EXPECT_EQ(sourceCalls.filter("select:"), (QStringList{"select:0", "select:1"}));
    EXPECT_EQ(frameIds(*shown().rois()), QStringList{"H"});
    EXPECT_EQ(source->currentCameraId(), 1);
    EXPECT_EQ(shown().selectedRect(), kOwnShown);
}

}  // namespace
