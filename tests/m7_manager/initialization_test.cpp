// The M7 initialization: its gain texts and checks in their order, the dialog's
// dropdowns and kept inputs, the exact request, and what each reply (or a close
// meanwhile) leads to.

#include "manager_fixture.h"

#include "support/combo_box_probe.h"
#include "ui/target_manager/m7/m7_dialog_frame.h"
#include "ui/target_manager/m7/m7_initialization_dialog.h"
#include "view_models/target_manager/initialization_state.h"
#include "view_models/target_manager/target_initialization.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace m7test {
namespace {

using support::entries;
using support::shown;
using client::initialization::InitRefusal;
using Dialog = client::M7InitializationDialog;

// The rules take lists of SameObject, so the plain targets of a test are wrapped here, in the same
// order.
QList<client::SameObject<client::Target>> held(const QList<client::Target>& targets)
{
    QList<client::SameObject<client::Target>> out;
    for (const auto& t : targets)
        out.append(client::SameObject<client::Target>(t));
    return out;
}

// The example the dialog is built around, on path 2: A on point 1; B on point 3,
// passing point 1, with a transfer region; C on point 3 only; D on path 1.
struct Example {
    client::Target a = target(QStringLiteral("A"), 2, 1);
    client::Target b = target(QStringLiteral("B"), 2, 3);
    client::Target c = target(QStringLiteral("C"), 2, 3);
    client::Target d = target(QStringLiteral("D"), 1, 1);

    // B's two regions differ in every number, so a request shows which one was taken. Its measured
    // distance is removed to bring out the value sent in its place, and it alone is a base point,
    // so that flag can be told apart from A's.
    Example()
    {
        a.roi = client::ROI{10, 20, 30, 40, 1, 1};
        b.roi = client::ROI{1, 1, 1, 1, 1, 1};
        b.traRoi = client::ROI{50, 60, 70, 80, 2, 2};
        // Names B's own point 3 and the point 1 it passes.
        b.transitionRelation = std::vector<qint64>{3, 1};
        b.actualMeasureDistance.reset();
        b.basePoint = true;
    }
    [[nodiscard]] QList<client::Target> list() const { return {a, b, c, d}; }
};

TEST(InitializationRules, GainTexts)
{
    // A gain is an optional single sign followed by ASCII digits, filling the whole text and
    // fitting an int. So "007" is 7, and 2147483648 is refused instead of wrapping round. The
    // lowest value is written as -2147483647 - 1, because the literal 2147483648 does not fit an
    // int even with a minus before it.
    const struct {
        const char* text;
        std::optional<int> gain;
    } cases[] = {
        {"0", 0},
        {"-3", -3},
        {"+4", 4},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"\xef\xbc\x91", std::nullopt},  // a full-width digit one
    };
    for (const auto& c : cases)
        EXPECT_EQ(client::initialization::parseGain(QString::fromUtf8(c.text)), c.gain) << c.text;
}

TEST(InitializationRules, ChecksRunInTheirOrder)
{
    const Example example;
    // The same as B but for the transfer region, so the missing region alone decides the rows that
    // use it.
    client::Target noRoi = example.b;
    noRoi.traRoi.reset();
    client::Target otherCamera = target(QStringLiteral("E"), 2, 1);
    otherCamera.cameraId = 1;
    // Has neither path nor point, and the next target a path without a point. They are needed to
    // get past the search for targets and reach the later checks for a path and a point.
    client::Target loose = target(QStringLiteral("F"));
    client::Target pathOnly = target(QStringLiteral("G"), 2);
    // The gains default to "0", which passes, so a row that names just a path and a point is not
    // stopped by them.
    const auto values = [](std::optional<qint64> path, std::optional<qint64> point, const char* gainX = "0",
                           const char* gainY = "0") {
        client::initialization::InitValues v;
        v.path = path;
        v.point = point;
        v.gainX = QString::fromUtf8(gainX);
        v.gainY = QString::fromUtf8(gainY);
        return v;
    };
    // Rows with several faults fix the order of the checks. A missing transfer region is reported
    // before bad gains, gainX before gainY, and both gains before a missing path. No path matches
    // targets that have none: F is found and fails later for want of a path, while the example,
    // whose targets are all on paths, gives noTarget at once.
    const struct {
        const char* name;
        QList<client::Target> targets;
        client::initialization::InitValues values;
        std::optional<InitRefusal> refusal;  // none: a request
    } cases[] = {
        {"example", example.list(), values(2, 1), std::nullopt},
        {"transferWithoutRegion", {example.a, noRoi}, values(2, 1), InitRefusal::transferRoiMissing},
        {"transferRegionBeforeGains", {noRoi}, values(2, 1, "x", "y"), InitRefusal::transferRoiMissing},
        {"otherCameraNeverIncluded", {otherCamera}, values(2, 1), InitRefusal::noTarget},
        {"noPathAndEveryTargetOnOne", example.list(), values(std::nullopt, std::nullopt), InitRefusal::noTarget},
        {"pathWithoutTargets", example.list(), values(7, 1), InitRefusal::noTarget},
        {"pointWithoutTargets", example.list(), values(2, 5), InitRefusal::noTarget},
        {"looseTargetsThenGainX", {loose}, values(std::nullopt, std::nullopt, "1.5"), InitRefusal::gainX},
        {"looseTargetsThenPath", {loose}, values(std::nullopt, std::nullopt), InitRefusal::noPath},
        {"emptyGainX", example.list(), values(2, 1, ""), InitRefusal::gainX},
        {"gainXBeforeGainY", example.list(), values(2, 1, "abc", "abc"), InitRefusal::gainX},
        {"gainY", example.list(), values(2, 1, "-3", "abc"), InitRefusal::gainY},
        {"gainsBeforePath", {loose}, values(std::nullopt, std::nullopt, "0", "1.5"), InitRefusal::gainY},
        {"pathWithoutPoint", {pathOnly}, values(2, std::nullopt), InitRefusal::noPoint},
    };
    for (const auto& c : cases) {
        const client::initialization::InitPlan plan = client::initialization::planInitialization(held(c.targets), c.values, 0);
        // A plan is either a refusal or a request. The type is asserted first, because std::get
        // throws when the other one is held.
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<InitRefusal>(plan)) << c.name;
            EXPECT_EQ(std::get<InitRefusal>(plan), *c.refusal) << c.name;
        } else {
            // What the request contains is left to the test that compares its exact text.
            EXPECT_TRUE(std::holds_alternative<client::WyCalculateRefTargets720View>(plan)) << c.name;
        }
    }
}

TEST(InitializationRules, DialogEntriesLeaveTransitionPointsOut)
{
    const Example example;
    client::Target otherCamera = target(QStringLiteral("E"), 4, 9);
    otherCamera.cameraId = 1;
    // Paths come out sorted and without repeats: three targets on path 2 give one entry, and D's
    // path 1 comes first although D is fourth. F has no path and adds nothing. E adds path 4
    // although it is on camera 1, which planning for a request leaves out.
    const auto list = held({example.a, example.b, example.c, example.d, otherCamera, target(QStringLiteral("F"))});
    EXPECT_EQ(client::initialization::initPathEntries(list), (std::vector<qint64>{1, 2, 4}));
    EXPECT_EQ(client::initialization::initPointEntries(list, 2), (std::vector<qint64>{1, 3}));
    // H passes point 8, but just its own point 3 is offered. B could not show this, since the
    // point 1 it passes is offered through A anyway.
    client::Target passing = target(QStringLiteral("H"), 2, 3);
    passing.transitionRelation = std::vector<qint64>{3, 8};
    EXPECT_EQ(client::initialization::initPointEntries(held({passing}), 2), std::vector<qint64>{3});
    EXPECT_TRUE(client::initialization::initPointEntries(list, std::nullopt).empty());
}

// Opens the page on the example with path 2 and point 1 chosen, which the dialog takes over as its
// first values. The run's state is read from the page, so it can be followed after a dialog has
// closed.
class Initialization : public ManagerFixture {
protected:
    void SetUp() override
    {
        load(example.list());
        open();
        // Drops what opening the page has sent, so the counts and picture lists of a test start
        // from nothing.
        instrument.clearRecords();
        page->chooseCruise(client::CruiseSelectionValue{2, 1});
    }

    Dialog* openDialog()
    {
        page->initializationButton()->click();
        support::processEvents();
        dialog = qobject_cast<Dialog*>(topOverlayContent());
        return dialog;
    }

    // The pointer is tested first, because a destroyed dialog and an absent overlay would both be
    // null and compare equal.
    [[nodiscard]] bool dialogShown() const { return dialog && topOverlayContent() == dialog.data(); }
    // The reference belongs to the page and must not be used once a test has deleted it.
    [[nodiscard]] client::InitializationState& state() const { return page->initializationState(); }

    // Starts and waits for the end of the run.
    void startAndFinish()
    {
        dialog->startButton()->click();
        // A start refused by a check has no request to wait for, and the wait ends at once. With a
        // held reply this helper would wait in vain, so the tests that hold one click the button
        // themselves.
        ASSERT_TRUE(support::waitUntil([&] { return !state().initializing(); }));
        support::processEvents();
    }

    void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        // findText gives -1 for an unknown text, and setting that index would silently clear the
        // box.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated when a user picks an entry, not on setCurrentIndex, so the signal is
        // sent by hand, after the index is in place.
        Q_EMIT box->activated(index);
    }

    Example example;
    QPointer<Dialog> dialog;
};

TEST_F(Initialization, SizeFollowsTheWindowUpToItsLimits)
{
    // The sizes are those of the batch test dialog, because both come from the same
    // m7::dialogSize.
    EXPECT_EQ(client::m7::dialogSize(QSizeF(1000, 1000)), QSizeF(480, 720));
    EXPECT_EQ(client::m7::dialogSize(QSizeF(400, 600)), QSizeF(380, 570));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog->size(), QSize(480, 720));
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Start initialization"));
    EXPECT_TRUE(dialog->startButton()->isEnabled());
}

TEST_F(Initialization, TheExampleSendsItsExactRequest)
{
    ASSERT_NE(openDialog(), nullptr);
    // The box reads "Right Up", while the log and the request carry "RightUp" in one word.
    choose(dialog->directionBox(), QStringLiteral("Right Up"));
    EXPECT_TRUE(logs.contains(QStringLiteral("改变方向：RightUp")));
    // The gains are typed as texts and must arrive as numbers: "-3" as -3 and "+4" as 4.
    dialog->gainXField()->setText(QStringLiteral("-3"));
    dialog->gainYField()->setText(QStringLiteral("+4"));
    startAndFinish();

    const auto sent = instrument.rpcCalls(QStringLiteral("wyCalculateRefTargets720View"));
    ASSERT_EQ(sent.size(), 1);
    // Compared as text, so the order of the keys and the form of the numbers count too. A sends
    // its own region and B its transfer region, since B just passes point 1. B has no measured
    // distance and gets 50.0, while A keeps 12.5. C stands on point 3 without passing point 1 and
    // D is on path 1, so neither is sent.
    EXPECT_EQ(client::json::dump(sent[0].params).toStdString(),
              R"({"cameraTargets":[{"duration":5,"cameraId":0,"targets":[)"
              R"({"cameraId":0,"targetId":"A","actualMeasureDistance":12.5,)"
              R"("roi":{"x":10,"y":20,"width":30,"height":40,"factorX":1,"factorY":1},)"
              R"("reInstall":false,"isBasePoint":false},)"
              R"({"cameraId":0,"targetId":"B","actualMeasureDistance":50.0,)"
              R"("roi":{"x":50,"y":60,"width":70,"height":80,"factorX":2,"factorY":2},)"
              R"("reInstall":false,"isBasePoint":true}],)"
              R"("infraRedPWM":50,"speed":300,"direction":"RightUp","gainX":-3,"gainY":4,)"
              R"("cruisingPathIndex":2,"cruisingPointIndex":1}],"transitionPointDetectionCameraId":0})");
    EXPECT_TRUE(logs.contains(QStringLiteral("wyCalculateRefTargets720View-request: ")));
    EXPECT_TRUE(logs.contains(QStringLiteral("wyCalculateRefTargets720View-response: ")));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(toast(), QStringLiteral("Successful"));
}

TEST_F(Initialization, AFailedCheckKeepsTheDialogAndItsInputs)
{
    ASSERT_NE(openDialog(), nullptr);
    dialog->gainXField()->setText(QStringLiteral("1.5"));
    startAndFinish();
    EXPECT_EQ(toast(), QStringLiteral("gainX Error"));
    // A refusal by a check leaves the dialog open for a correction, whereas a run whose request
    // has ended closes it.
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(dialog->gainXField()->text(), QStringLiteral("1.5"));
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Path 2"));
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Point 1"));
    // The checks come before the sending, so the instrument must not have been asked at all.
    EXPECT_EQ(calls("wyCalculateRefTargets720View"), 0);
    EXPECT_TRUE(dialog->startButton()->isEnabled());
}

TEST_F(Initialization, DropdownsFollowTheHolderAndAPathChoiceClearsThePoint)
{
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(entries(dialog->pathBox()), (QStringList{"Path 1", "Path 2"}));
    // These belong to path 2: point 1 from A, and one entry for the point 3 that B and C share.
    EXPECT_EQ(entries(dialog->pointBox()), (QStringList{"Point 1", "Point 3"}));
    EXPECT_EQ(entries(dialog->directionBox()), (QStringList{"Left", "Right", "Up", "Down", "Left up", "Left Down",
                                                            "Right Up", "Right Down"}));
    EXPECT_EQ(shown(dialog->directionBox()), QStringLiteral("Left"));

    choose(dialog->pathBox(), QStringLiteral("Path 1"));
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Path 1"));
    // Path 1 has a point 1 as well, yet the earlier choice of point 1 is dropped and has to be
    // made again.
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Select Point"));
    EXPECT_EQ(state().values.point, std::nullopt);
    choose(dialog->pointBox(), QStringLiteral("Point 1"));
    EXPECT_EQ(state().values.point, 1);

    // The holder's list moves on; the start still uses the targets of the opening.
    load({target(QStringLiteral("N"), 5, 5)});
    EXPECT_EQ(entries(dialog->pathBox()), QStringList{"Path 5"});
    // Path 1 is no longer among the entries, so the box falls back to its hint. The chosen value
    // stays 1 all the same, and the start below works with it.
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Select Path"));
    EXPECT_EQ(state().values.path, 1);
    startAndFinish();
    const auto sent = instrument.rpcCalls(QStringLiteral("wyCalculateRefTargets720View"));
    ASSERT_EQ(sent.size(), 1);
    // D stood on path 1, point 1 when the dialog opened. N, the one target held now, must not
    // appear.
    EXPECT_EQ(sent[0].params["cameraTargets"][0]["targets"][0]["targetId"], "D");
}

TEST_F(Initialization, APathWithoutTargetsShowsTheHintAndFindsNoTarget)
{
    // No target is on path 7, so the box has no entry to show for it, and there are no points to
    // offer either.
    page->chooseCruise(client::CruiseSelectionValue{7, std::nullopt});
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Select Path"));
    EXPECT_TRUE(entries(dialog->pointBox()).isEmpty());
    startAndFinish();
    // The toast names the missing target, not the missing point, because the search for targets
    // comes before that check.
    EXPECT_EQ(toast(), QStringLiteral("No target to initialize"));
}

TEST_F(Initialization, GainsAndDirectionAreKeptPathAndPointRetaken)
{
    ASSERT_NE(openDialog(), nullptr);
    choose(dialog->directionBox(), QStringLiteral("Down"));
    dialog->gainXField()->setText(QStringLiteral("5"));
    dialog->gainYField()->setText(QStringLiteral("-6"));
    // Chosen in the dialog alone, so it must be forgotten: the next opening takes path 2 and point
    // 3 from the page, while the direction and both gains come back as they were left.
    choose(dialog->pathBox(), QStringLiteral("Path 1"));
    dialog->closeButton()->click();
    support::processEvents();
    EXPECT_FALSE(dialogShown());

    page->chooseCruise(client::CruiseSelectionValue{2, 3});
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(shown(dialog->directionBox()), QStringLiteral("Down"));
    EXPECT_EQ(dialog->gainXField()->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->gainYField()->text(), QStringLiteral("-6"));
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Path 2"));
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Point 3"));
}

TEST_F(Initialization, RepliesAndFailures)
{
    using support::FakeResponse;
    // The code has to be a text: "0" and "200" succeed, while the number 200 fails although its
    // msg is "ok". A refusal with a text code shows the instrument's msg after the toast's words;
    // the other failures show the bare words. A picture follows just the two successes.
    const struct {
        const char* name;
        FakeResponse reply;
        QString toast;
        const char* logLine;  // null: none expected
        bool picture;
    } cases[] = {
        {"code0", FakeResponse::json({{"code", "0"}, {"msg", "ok"}}), QStringLiteral("Successful"), nullptr, true},
        {"code200", FakeResponse::json({{"code", "200"}, {"msg", "ok"}}), QStringLiteral("Successful"), nullptr, true},
        {"code500", FakeResponse::json({{"code", "500"}, {"msg", "motor busy"}}),
         QStringLiteral("Init failed：motor busy"), "初始化失败：", false},
        {"numericCode", FakeResponse::json({{"code", 200}, {"msg", "ok"}}), QStringLiteral("Init failed"),
         "初始化失败:", false},
        {"httpError", FakeResponse::text("broken", 500), QStringLiteral("Init failed"), "初始化失败:", false},
        {"dropped", FakeResponse::drop(), QStringLiteral("Init failed"), "初始化失败:", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, so that the run meets this row's reply and not the one before
        // it.
        instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), c.reply);
        // Requests, log lines and the toast of the round before would otherwise satisfy or spoil
        // this round's checks.
        instrument.clearRecords();
        client::clearLogs();
        dismissToast();
        ASSERT_NE(openDialog(), nullptr);
        startAndFinish();
        EXPECT_EQ(toast(), c.toast);
        // A finished exchange closes the dialog whether it succeeded or failed.
        EXPECT_FALSE(dialogShown());
        if (c.logLine)
            EXPECT_TRUE(logs.contains(QString::fromUtf8(c.logLine)));
        else
            EXPECT_FALSE(logs.contains(QStringLiteral("初始化失败")));

        // One millisecond short of the delay no picture may have been asked for. The step below
        // completes the delay, and a success row must then ask for camera 0.
        services.clock.advance(client::M7TargetManage::kInitializationPictureDelayMs - 1);
        support::processEvents();
        EXPECT_TRUE(pictureCameras().isEmpty());
        services.clock.advance(1);
        // The success branch waits, because the request takes some turns of the event loop; an
        // empty list would be true at once, so the other branch just reads it.
        if (c.picture)
            EXPECT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
        else
            EXPECT_TRUE(pictureCameras().isEmpty());
    }
}

TEST_F(Initialization, ACloseDuringTheRequestStillGetsTheResult)
{
    // A held reply keeps the run open until releaseHeld(), which leaves time to close and reopen
    // the dialog in between.
    instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), instrument.ok().held());
    ASSERT_NE(openDialog(), nullptr);
    dialog->startButton()->click();
    // The request has to be under way before the dialog is closed, or the close would not fall
    // into the middle of the run.
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyCalculateRefTargets720View") == 1; }));
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Initializing..."));
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    dialog->cancelButton()->click();
    support::processEvents();
    EXPECT_FALSE(dialogShown());

    // Opened again while the first run waits: held until that run ends.
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Initializing..."));
    // Called directly, since the disabled button would swallow a click. It must send nothing while
    // the first run lasts, which the count of 1 below confirms.
    dialog->start();
    support::processEvents();
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !state().initializing(); }));
    support::processEvents();
    // The result is shown although the dialog that started the run is gone; the page is still
    // there to show it.
    EXPECT_EQ(toast(), QStringLiteral("Successful"));
    EXPECT_EQ(calls("wyCalculateRefTargets720View"), 1);
    // The run closed its own dialog, which was gone: this one stays, ready again.
    EXPECT_TRUE(dialogShown());
    // The second dialog did not start the run but follows its state, so its button comes back when
    // the run ends.
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Start initialization"));
    EXPECT_TRUE(dialog->startButton()->isEnabled());
    services.clock.advance(client::M7TargetManage::kInitializationPictureDelayMs);
    EXPECT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
}

TEST_F(Initialization, AScreenClosedDuringTheRequestGetsNothing)
{
    instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), instrument.ok().held());
    ASSERT_NE(openDialog(), nullptr);
    dialog->startButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyCalculateRefTargets720View") == 1; }));
    // The state goes with the page, so from here the end of the run is recognised by the
    // response's log line and no longer by initializing().
    delete page.data();
    support::processEvents();
    EXPECT_FALSE(dialogShown());
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil(
        [&] { return logs.contains(QStringLiteral("wyCalculateRefTargets720View-response: ")); }));
    support::processEvents();
    // The reply is still logged, but there is no screen left to report on.
    EXPECT_EQ(toast(), QString());
    services.clock.advance(client::M7TargetManage::kInitializationPictureDelayMs);
    // Moves the event loop on, so that a picture request wrongly left waiting for the clock could
    // still show up.
    support::spinFor(50);
    EXPECT_TRUE(pictureCameras().isEmpty());
}

TEST_F(Initialization, AScreenClosedBeforeThePictureIsDueAsksForNone)
{
    ASSERT_NE(openDialog(), nullptr);
    // The run ends in success first, so a picture is waiting for its delay when the page is
    // deleted. When the delay then runs out, nothing may be asked of the instrument.
    startAndFinish();
    EXPECT_EQ(toast(), QStringLiteral("Successful"));
    delete page.data();
    support::processEvents();
    services.clock.advance(client::M7TargetManage::kInitializationPictureDelayMs);
    support::spinFor(50);
    EXPECT_TRUE(pictureCameras().isEmpty());
}

}  // namespace
}  // namespace m7test
