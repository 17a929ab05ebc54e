// The M7 batch test dialog: its boxes, list, selection rules and both roads of a
// test run with their requests and timing.

#include "manager_fixture.h"

#include "support/combo_box_probe.h"
#include "ui/target_manager/m7/m7_batch_debug_dialog.h"
#include "ui/target_manager/m7/m7_dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace m7test {
namespace {

using support::entries;
using Dialog = client::M7BatchDebugDialog;

// Keeps the list's order, so comparing ids also checks how a filter orders its result.
QStringList ids(const QList<client::Target>& targets)
{
    QStringList out;
    for (const auto& t : targets)
        out << t.targetId;
    return out;
}

// Puts four targets and one cruise path in place before the page opens. The dialog opened from it
// filters the targets as they were at its opening, while its boxes follow the live ones.
class BatchDialog : public ManagerFixture {
protected:
    void SetUp() override
    {
        // Target a stands on point 1 of path 1, and its reference point makes its chip read
        // "Initialized". Targets b and c stand on points 2 and 3 but pass point 1, so choosing
        // point 1 lists them too, with a quote mark before their titles.
        client::Target a = target(QStringLiteral("a"), 1, 1);
        a.refPoint = client::PixelPosition{10, 10};
        client::Target b = target(QStringLiteral("b"), 1, 2);
        b.transitionRelation = std::vector<qint64>{1, 2};
        // This differs from b's own region, so a request shows which of the two was taken: on
        // point 1, which b merely passes, it must be this one.
        b.traRoi = client::roiFromRect(client::DisplayRect{5, 5, 45, 45});
        client::Target c = target(QStringLiteral("c"), 1, 3);
        c.transitionRelation = std::vector<qint64>{1, 3};  // no transfer region
        client::Target d = target(QStringLiteral("d"), 2, 5);
        // Another camera as well as another path: d still counts in the unfiltered list and gives
        // the path box its second entry.
        d.cameraId = 1;
        load({a, b, c, d});
        // The only point the instrument knows. Its two angles differ, so a mix-up between the
        // motors would show.
        client::Json point = {{"id", 1},       {"targets", client::Json::array()}, {"transitionTarget", nullptr},
                              {"xAngle", 33.5}, {"yAngle", 12.25}, {"basePointTarget", nullptr}, {"setting", nullptr}};
        instrument.cruisePaths = client::Json::array(
            {{{"id", 1}, {"enabled", true}, {"order", 0}, {"fallbackFor", nullptr}, {"cruisePoints", {point}}}});
        // Comes last, because opening the page already reads the cruise paths.
        open();
    }

    Dialog* openDialog()
    {
        page->secondButton()->click();
        support::processEvents();
        // Null when something else lies on top, which is why the tests assert the result before
        // they use the dialog.
        dialog = qobject_cast<Dialog*>(topOverlayContent());
        return dialog;
    }

    // Answers the road question by its button.
    void answer(const char* button)
    {
        // A failed ASSERT in this helper leaves just the helper; the test goes on with its next
        // line.
        auto* popup = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(popup, nullptr);
        auto* choice = popup->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(choice, nullptr) << button;
        choice->click();
        support::processEvents();
    }

    // The test for null matters: with the dialog destroyed and no overlay left, two null pointers
    // would compare equal and count as shown.
    [[nodiscard]] bool shown() const { return topOverlayContent() == dialog.data() && dialog; }

    // Turns null by itself when the dialog is destroyed, so a test may ask after a closed dialog
    // without touching freed memory.
    QPointer<Dialog> dialog;
};

TEST_F(BatchDialog, SizeFollowsTheWindowUpToItsLimits)
{
    EXPECT_EQ(client::m7::dialogSize(QSizeF(1000, 1000)), QSizeF(480, 720));
    // Below the limits a side is 95 percent of the window: 400 gives 380 and 600 gives 570. A
    // window of 1000 would give 950, which the limits cut to 480 and 720.
    EXPECT_EQ(client::m7::dialogSize(QSizeF(400, 600)), QSizeF(380, 570));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog->size(), QSize(480, 720));
}

TEST_F(BatchDialog, BoxesFollowTheLiveTargetsAndChoicesFilterTheSnapshot)
{
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(entries(dialog->pathBox()), (QStringList{QStringLiteral("Path1"), QStringLiteral("Path2")}));
    // Without a path there are no points to offer, although the list then shows the targets of
    // both paths.
    EXPECT_TRUE(entries(dialog->pointBox()).isEmpty());
    EXPECT_EQ(ids(dialog->filteredTargets()), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(dialog->countChip()->text(), QStringLiteral("Selected: 0/4"));

    dialog->choosePath(1);
    // Points come from the targets on the chosen path, so d's point 5 on path 2 stays out.
    EXPECT_EQ(entries(dialog->pointBox()),
              (QStringList{QStringLiteral("Point1"), QStringLiteral("Point2"), QStringLiteral("Point3")}));
    EXPECT_EQ(ids(dialog->filteredTargets()), (QStringList{"a", "b", "c"}));
    dialog->choosePoint(1);
    EXPECT_EQ(dialog->rowTitles(), (QStringList{"a", "'b", "'c"}));
    EXPECT_EQ(dialog->rowSubtitles(), (QStringList{"Vision Sensor: 0", "Vision Sensor: 0", "Vision Sensor: 0"}));
    EXPECT_EQ(dialog->rowChips(), (QStringList{"Initialized", "Not inited", "Not inited"}));

    // A path the holder learns after the opening shows in the box, not in the list.
    client::Target late = target(QStringLiteral("e"), 9, 9);
    // load() replaces the holder's list, so path 9 is the single entry left in the box. The rows
    // are still filtered from the targets taken at the opening.
    load({late});
    EXPECT_EQ(entries(dialog->pathBox()), QStringList{QStringLiteral("Path9")});
    EXPECT_EQ(ids(dialog->filteredTargets()), (QStringList{"a", "b", "c"}));
}

TEST_F(BatchDialog, SelectionRulesAndTheDisabledTestButton)
{
    ASSERT_NE(openDialog(), nullptr);
    // The steps build on each other: each starts from the state the one before it left, so moving
    // or removing one changes what the following ones must expect.
    struct Step {
        const char* name;
        std::function<void(Dialog&)> act;
        QStringList selected;
        bool all;
        const char* test;
        bool enabled;
        const char* why;  // the disabled button's tooltip
    };
    const char* noPoint = "Choose a path and a point first";
    const char* noTargets = "Select the targets to test";
    // A new path or point clears the ticks. Ticked ids keep the order of ticking, so a, unticked
    // and ticked again after "all", ends up last: b, c, a. A missing point is named in the tooltip
    // before missing targets. Point 7 has no targets; "all" holds on the empty list, but the
    // button stays disabled.
    const Step steps[] = {
        {"tick without path", [](Dialog& d) { d.setTicked("a", true); }, {"a"}, false, "Test (1)", false, noPoint},
        {"path clears", [](Dialog& d) { d.choosePath(1); }, {}, false, "Test (0)", false, noPoint},
        {"tick without point", [](Dialog& d) { d.setTicked("b", true); }, {"b"}, false, "Test (1)", false, noPoint},
        {"point clears", [](Dialog& d) { d.choosePoint(1); }, {}, false, "Test (0)", false, noTargets},
        {"tick", [](Dialog& d) { d.setTicked("b", true); }, {"b"}, false, "Test (1)", true, ""},
        {"all", [](Dialog& d) { d.setAll(true); }, {"a", "b", "c"}, true, "Test (3)", true, ""},
        {"untick one", [](Dialog& d) { d.setTicked("a", false); }, {"b", "c"}, false, "Test (2)", true, ""},
        {"tick it again", [](Dialog& d) { d.setTicked("a", true); }, {"b", "c", "a"}, true, "Test (3)", true, ""},
        {"untick all", [](Dialog& d) { d.setAll(false); }, {}, false, "Test (0)", false, noTargets},
        {"all on an empty list", [](Dialog& d) { d.choosePoint(7); d.setAll(true); }, {}, true, "Test (0)", false, noTargets},
    };
    for (const auto& step : steps) {
        step.act(*dialog);
        EXPECT_EQ(dialog->selectedIds(), step.selected) << step.name;
        EXPECT_EQ(dialog->allSelected(), step.all) << step.name;
        // The box is compared apart from the flag, because it has to follow ticks made elsewhere,
        // such as the one that completes the list.
        EXPECT_EQ(dialog->allBox()->isChecked(), step.all) << step.name;
        EXPECT_EQ(dialog->testButton()->text(), QString::fromUtf8(step.test)) << step.name;
        EXPECT_EQ(dialog->testButton()->isEnabled(), step.enabled) << step.name;
        EXPECT_EQ(dialog->testButton()->toolTip(), QString::fromUtf8(step.why)) << step.name;
    }
    // The last step left point 7 chosen, so the total is 0 as well.
    EXPECT_EQ(dialog->countChip()->text(), QStringLiteral("Selected: 0/0"));
}

TEST_F(BatchDialog, RowBoxesTickThroughTheRules)
{
    // The dialog starts from the page's own choice. On point 2 just b is listed: a stands on point
    // 1, and c has points 1 and 3.
    page->chooseCruise(client::CruiseSelectionValue{1, 2});
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog->selectedPath(), 1);
    EXPECT_EQ(dialog->selectedPoint(), 2);
    ASSERT_EQ(dialog->rowBoxes().size(), 1);
    // A click on the row's own box, where the table above calls setTicked, so this covers the way
    // from the widget to the rules.
    dialog->rowBoxes().first()->click();
    support::processEvents();
    EXPECT_EQ(dialog->selectedIds(), QStringList{"b"});
    // One ticked row out of one listed is all of them.
    EXPECT_TRUE(dialog->allBox()->isChecked());
    EXPECT_TRUE(dialog->rowBoxes().first()->isChecked());
}

TEST_F(BatchDialog, QuestionCancelKeepsTheDialog)
{
    ASSERT_NE(openDialog(), nullptr);
    dialog->choosePath(1);
    dialog->choosePoint(1);
    dialog->setAll(true);
    dialog->testButton()->click();
    support::processEvents();
    // The question lies over the dialog, so the topmost overlay is the popup until it is answered
    // and the dialog again after that.
    auto* popup = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Test"));
    QStringList buttons;
    for (auto* b : popup->child()->findChildren<QPushButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Debug Directly", "Debug After Moving"}));
    answer("m7bAskCancel");
    EXPECT_TRUE(shown());
    // Gives a request that was wrongly started the time to arrive before the count is read.
    support::spinFor(50);
    EXPECT_EQ(calls("wyTest"), 0);
}

TEST_F(BatchDialog, DirectRoadSendsRegionsAndTransferRegionsThenThePicture)
{
    ASSERT_NE(openDialog(), nullptr);
    dialog->choosePath(1);
    dialog->choosePoint(1);
    dialog->setAll(true);
    // The tab's cruise point selector has read the paths once already.
    const auto lookups = calls("getCruisePaths");
    dialog->testButton()->click();
    support::processEvents();
    answer("m7bDebugDirectly");
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    EXPECT_EQ(calls("wyMoveMotor"), 0);
    EXPECT_EQ(calls("getCruisePaths"), lookups);
    const client::Json sent = instrument.rpcCalls(QStringLiteral("wyTest")).first().params;
    // Target a goes with its own region and b with its transfer region. Target c passes point 1
    // without having one, so it is left out and named in the log; d is on another path.
    const client::Json expected = {
        {"cameraTargets",
         {{{"cameraId", 0},
           {"targets",
            {{{"targetId", "a"}, {"roi", target("a").roi.toJson()}},
             {{"targetId", "b"}, {"roi", client::roiFromRect(client::DisplayRect{5, 5, 45, 45}).toJson()}}}}}}}};
    EXPECT_EQ(sent, expected) << sent.dump();
    EXPECT_TRUE(logs.contains(QStringLiteral("调试转接点失败，id:c,t:")));
    ASSERT_TRUE(support::waitUntil([&] { return dialog.isNull() || !shown(); }));
    // Counted after the dialog has closed and before the clock moves. The picture is due 1000 ms
    // after the test: at 999 the count must be unchanged, and one millisecond later it has grown
    // by one.
    const auto pictures = pictureCameras().size();
    services.clock.advance(999);
    support::spinFor(30);
    EXPECT_EQ(pictureCameras().size(), pictures);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() == pictures + 1; }));
    EXPECT_EQ(pictureCameras().last(), 0);
}

TEST_F(BatchDialog, DirectRoadOutcomes)
{
    // A reply with a refusal code is still a completed exchange, so the dialog closes without a
    // toast. A dropped connection keeps it open and shows one.
    struct Case {
        const char* name;
        std::function<support::FakeResponse()> reply;
        bool closes;
        const char* toast;
    };
    const Case cases[] = {
        {"refusal code still closes", [] { return support::FakeInstrument::refusal("500", "busy"); }, true, ""},
        {"failed exchange", [] { return support::FakeResponse::drop(); }, false,
         "Failed"},
    };
    for (const auto& c : cases) {
        instrument.onRpc(QStringLiteral("wyTest"), c.reply());
        ASSERT_NE(openDialog(), nullptr) << c.name;
        dialog->choosePath(1);
        dialog->choosePoint(1);
        dialog->setTicked("a", true);
        // Earlier rounds leave their calls in the record, so the count is taken relative to this
        // value.
        const auto tests = calls("wyTest");
        dialog->runTest(Dialog::Road::direct);
        ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == tests + 1; })) << c.name;
        // The wait above ends when the request has arrived. The reply needs further turns of the
        // event loop before the dialog reacts to it.
        support::spinFor(100);
        support::processEvents();
        EXPECT_EQ(!shown(), c.closes) << c.name;
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast)) << c.name;
        // A dialog or toast left open would be met by the next round, which uses the same page.
        if (shown())
            dialog->cancelButton()->click();
        support::processEvents();
        dismissToast();
    }
}

TEST_F(BatchDialog, AfterMovingTurnsTheHeadWaitsThenTests)
{
    ASSERT_NE(openDialog(), nullptr);
    dialog->choosePath(1);
    dialog->choosePoint(1);
    dialog->setTicked("a", true);
    const auto lookups = calls("getCruisePaths");
    dialog->testButton()->click();
    support::processEvents();
    answer("m7bDebugAfterMoving");
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyMoveMotor") == 2; }));
    // This road needs the point's angles, so it reads the paths once more; the direct road does
    // not.
    EXPECT_EQ(calls("getCruisePaths"), lookups + 1);
    EXPECT_FALSE(shown()) << "closed before the head moves";
    const auto moves = instrument.rpcCalls(QStringLiteral("wyMoveMotor"));
    struct Move {
        int motor;
        double angle;
    };
    // Motor 1 takes the point's yAngle of 12.25 and motor 2 its xAngle of 33.5, in this order.
    const Move expected[] = {{1, 12.25}, {2, 33.5}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(moves[i].params["motorId"], expected[i].motor);
        EXPECT_EQ(moves[i].params["angle"], expected[i].angle);
        // The comparison with 20.0 would also hold for an integer 20, so the number's type needs a
        // check of its own.
        EXPECT_TRUE(moves[i].params["vel"].is_number_float()) << moves[i].params.dump();
        EXPECT_EQ(moves[i].params["vel"], 20.0);
    }
    // Lets the replies to both moves come in, so that the wait for the head to settle has begun
    // before the clock is moved. At 4999 ms no test may be sent; the next millisecond makes it
    // due.
    support::spinFor(50);
    services.clock.advance(4999);
    support::spinFor(50);
    EXPECT_EQ(calls("wyTest"), 0);
    const auto pictures = pictureCameras().size();
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("wyTest")).first().params["cameraTargets"][0]["targets"][0]["targetId"],
              "a");
    // This is the delay after which the direct road takes its picture.
    services.clock.advance(1000);
    support::spinFor(50);
    EXPECT_EQ(pictureCameras().size(), pictures) << "no picture once the dialog is gone";
}

TEST_F(BatchDialog, AfterMovingStopsOnAnUnknownPointOrARefusedMove)
{
    // The field moves counts the commands sent, including a refused one, which is why both refusal
    // rows expect 2.
    struct Case {
        const char* name;
        qint64 point;
        int refusedMotor;  // 0: none
        int moves;
        bool stays;
        const char* toast;
    };
    // A refused motor still lets the other one move; either refusal stops the test.
    const Case cases[] = {
        {"unknown point", 2, 0, 0, true, "Point is not initialized"},
        {"motor 1 refused", 1, 1, 2, false, ""},
        {"motor 2 refused", 1, 2, 2, false, ""},
    };
    for (const auto& c : cases) {
        // Refuses just the row's motor. The first row names motor 0 and ends before it sends a
        // move.
        instrument.onRpc(QStringLiteral("wyMoveMotor"), [&](const support::RpcCall& call) {
            return call.params.value("motorId", 0) == c.refusedMotor ? support::FakeInstrument::refusal("500", "stuck")
                                                                     : instrument.ok();
        });
        ASSERT_NE(openDialog(), nullptr) << c.name;
        dialog->choosePath(1);
        // Point 2 has a target but is missing from the instrument's paths, so the lookup finds no
        // angles for it.
        dialog->choosePoint(c.point);
        dialog->setAll(true);
        const auto moves = calls("wyMoveMotor");
        const auto lookups = calls("getCruisePaths");
        dialog->runTest(Dialog::Road::afterMoving);
        ASSERT_TRUE(support::waitUntil([&] { return calls("getCruisePaths") == lookups + 1; })) << c.name;
        support::spinFor(100);
        // For the unknown point the difference is 0 from the start and this wait ends at once; the
        // repeated check after a further 50 ms is what would catch a late move.
        ASSERT_TRUE(support::waitUntil([&] { return calls("wyMoveMotor") - moves == c.moves; })) << c.name;
        support::spinFor(50);
        EXPECT_EQ(calls("wyMoveMotor") - moves, c.moves) << c.name;
        // The unknown point is found before the dialog closes, so the dialog stays with its toast.
        // A refused move comes after the closing, so there the dialog is gone.
        EXPECT_EQ(shown(), c.stays) << c.name;
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast)) << c.name;
        // Past the settling time, so a test that was merely waiting, not cancelled, would be sent
        // now and counted below.
        services.clock.advance(Dialog::kSettleMs + 1);
        support::spinFor(50);
        EXPECT_EQ(calls("wyTest"), 0) << c.name;
        if (shown())
            dialog->cancelButton()->click();
        support::processEvents();
        dismissToast();
    }
}

TEST_F(BatchDialog, WithoutMotorsTheRoadStillLooksUpClosesAndWaits)
{
    // With these attributes the run sends no motor commands, yet the lookup, the closing and the
    // full wait of 5000 ms must all remain.
    attributes(QStringLiteral("Z1"));
    ASSERT_NE(openDialog(), nullptr);
    dialog->choosePath(1);
    dialog->choosePoint(1);
    dialog->setTicked("a", true);
    const auto lookups = calls("getCruisePaths");
    dialog->runTest(Dialog::Road::afterMoving);
    ASSERT_TRUE(support::waitUntil([&] { return calls("getCruisePaths") == lookups + 1; }));
    ASSERT_TRUE(support::waitUntil([&] { return !shown(); }));
    services.clock.advance(4999);
    support::spinFor(50);
    EXPECT_EQ(calls("wyTest"), 0);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    EXPECT_EQ(calls("wyMoveMotor"), 0);
}

}  // namespace
}  // namespace m7test
