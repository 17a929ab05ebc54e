// The M9 initialization: the shared request builder with the selected camera and the
// exposure threshold, the dialog's cards and kept inputs, the exact request the
// instrument gets, and what each reply (or a close meanwhile) leads to.

#include "m9_fixture.h"

#include "base/json.h"
#include "support/combo_box_probe.h"
#include "ui/target_manager/m9/m9_initialization_dialog.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "view_models/target_manager/initialization_state.h"
#include "view_models/target_manager/target_initialization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace m9test {
namespace {

using support::entries;
using support::shown;
using client::initialization::InitRefusal;
using client::initialization::InitValues;
using support::target;
using Dialog = client::M9InitializationDialog;

// On path 1: A at point 2 on camera 0; B at point 4 passing point 2, with a transfer
// region; C at point 2 on camera 1.
struct Example {
    client::Target a = target(QStringLiteral("A"), 1, 2);
    client::Target b = target(QStringLiteral("B"), 1, 4);
    client::Target c = target(QStringLiteral("C"), 1, 2);

    Example()
    {
        a.roi = client::ROI{10, 20, 30, 40, 1, 1};
        // B's own region is all ones so that it can be told from the transfer region. At point 2,
        // which B only passes, the request has to carry 50, 60, 70, 80 with factors of 2.
        b.roi = client::ROI{1, 1, 1, 1, 1, 1};
        b.traRoi = client::ROI{50, 60, 70, 80, 2, 2};
        b.transitionRelation = std::vector<qint64>{2, 4};
        // With no measured distance the request carries 50.0 for B, where A and C keep the 12.5
        // they were made with.
        b.actualMeasureDistance.reset();
        b.basePoint = true;
        // C shares path and point with A and differs by its camera, so the selected camera alone
        // decides between the two requests below: A and B for camera 0, C for camera 1.
        c.cameraId = 1;
        c.roi = client::ROI{5, 6, 7, 8, 1, 1};
    }
    [[nodiscard]] QList<client::Target> list() const { return {a, b, c}; }
};

QStringList idsOf(const QList<client::Target>& targets)
{
    QStringList out;
    for (const auto& t : targets)
        out << t.targetId;
    return out;
}

// The threshold and the gains are text, as typed into the fields, so that "abc" or "1.5" can be
// passed as well. The defaults get through the checks, and a case names only the input it wants to
// go wrong. Inputs not set here keep the defaults of InitValues.
InitValues values(std::optional<qint64> path, std::optional<qint64> point, const char* exposure = "225",
                  const char* gainX = "0", const char* gainY = "0")
{
    InitValues v;
    v.path = path;
    v.point = point;
    v.exposureThreshold = QString::fromUtf8(exposure);
    v.gainX = QString::fromUtf8(gainX);
    v.gainY = QString::fromUtf8(gainY);
    return v;
}

class Initialization : public M9Fixture {
protected:
    // The list is loaded and the page opened once for each test; after that the dialog can be
    // opened on the same page as often as a test needs.
    void SetUp() override
    {
        attributes(QStringLiteral("M9L"));
        load(example.list());
        open();
    }

    Dialog* openDialog()
    {
        page->operateBar()->initializationButton()->click();
        support::processEvents();
        dialog = qobject_cast<Dialog*>(topOverlayContent());
        return dialog;
    }

    // The ids now on the shared holder, in list order, to be compared with idsOf when a test waits
    // for a loaded list to arrive.
    [[nodiscard]] QStringList heldIds() const
    {
        QStringList out;
        for (const auto& t : set.targets()->state().targets)
            out << t->targetId;
        return out;
    }

    // The null check is needed: once the dialog is destroyed its guarded pointer is null, and an
    // empty overlay would then compare equal to it and count as shown.
    [[nodiscard]] bool dialogShown() const { return dialog && topOverlayContent() == dialog.data(); }
    // The state lives with the page and not with the dialog, which is how inputs survive a closed
    // dialog. It must not be asked for once a test has deleted the page.
    [[nodiscard]] client::InitializationState& state() const { return page->initializationState(); }

    // Starts and waits for the end of the run.
    void startAndFinish()
    {
        dialog->startButton()->click();
        // When a check fails no run is left going and the wait ends at once; when a request is
        // sent it lasts until the reply has been handled. A timeout leaves only this helper, not
        // the test.
        ASSERT_TRUE(support::waitUntil([&] { return !state().initializing(); }));
        support::processEvents();
    }

    // The signal activated is emitted by hand because Qt does not send it for setCurrentIndex.
    // Events are not processed here, so the checks that follow a choice rely on the dialog
    // reacting directly.
    void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    Example example;
    QPointer<Dialog> dialog;
};

// The request as the instrument gets it for the example on camera 0.
const char* const kExampleRequest =
    R"({"cameraTargets":[{"duration":5,"cameraId":0,"targets":[)"
    R"({"cameraId":0,"targetId":"A","actualMeasureDistance":12.5,)"
    R"("roi":{"x":10,"y":20,"width":30,"height":40,"factorX":1,"factorY":1},)"
    R"("reInstall":false,"isBasePoint":false},)"
    R"({"cameraId":0,"targetId":"B","actualMeasureDistance":50.0,)"
    R"("roi":{"x":50,"y":60,"width":70,"height":80,"factorX":2,"factorY":2},)"
    R"("reInstall":false,"isBasePoint":true}],)"
    R"("infraRedPWM":50,"speed":300,"direction":"Left","gainX":-3,"gainY":0,)"
    R"("cruisingPathIndex":1,"cruisingPointIndex":2}],"transitionPointDetectionCameraId":0})";

// The same point on camera 1: only C, and camera 1 finds the transition points.
const char* const kCameraOneRequest =
    R"({"cameraTargets":[{"duration":5,"cameraId":1,"targets":[)"
    R"({"cameraId":1,"targetId":"C","actualMeasureDistance":12.5,)"
    R"("roi":{"x":5,"y":6,"width":7,"height":8,"factorX":1,"factorY":1},)"
    R"("reInstall":false,"isBasePoint":false}],)"
    R"("infraRedPWM":50,"speed":300,"direction":"Left","gainX":0,"gainY":0,)"
    R"("cruisingPathIndex":1,"cruisingPointIndex":2}],"transitionPointDetectionCameraId":1})";

// Each start through the dialog: the first failed check's toast with nothing sent and
// the dialog open, or the exact request.
TEST_F(Initialization, ChecksInTheirOrderOrTheExactRequest)
{
    // Point 2 is a transfer point for B, so B needs its transfer region there; its own region does
    // not stand in for the missing one.
    client::Target noTraRoi = example.b;
    noTraRoi.traRoi.reset();
    // A target without a path. With no path chosen only such targets count, which separates two
    // refusals: the example has none and gives "No target to initialize", while this one gives
    // "Path Not Selected".
    const client::Target loose = target(QStringLiteral("L"));
    // A case is either refused or sent: with a toast set, no request may go out; with a null
    // toast, request holds the exact text expected.
    const struct Case {
        const char* name;
        QList<client::Target> targets;
        qint64 camera;
        InitValues values;
        const char* toast;    // null: sent
        const char* request;  // when sent
    } cases[] = {
        {"example", example.list(), 0, values(1, 2, "225", "-3"), nullptr, kExampleRequest},
        {"selectedCamera", example.list(), 1, values(1, 2), nullptr, kCameraOneRequest},
        {"thresholdBounds", example.list(), 1, values(1, 2, "0"), nullptr, kCameraOneRequest},
        {"thresholdTop", example.list(), 1, values(1, 2, "255"), nullptr, kCameraOneRequest},
        {"transferWithoutRegion", {example.a, noTraRoi}, 0, values(1, 2), "The transfer point ROI is not selected",
         nullptr},
        {"transferRegionBeforeThreshold", {noTraRoi}, 0, values(1, 2, "abc"),
         "The transfer point ROI is not selected", nullptr},
        {"thresholdAbove", example.list(), 0, values(1, 2, "256"), "Exposure Threshold Error", nullptr},
        {"thresholdText", example.list(), 0, values(1, 2, "abc"), "Exposure Threshold Error", nullptr},
        {"thresholdBeforeGains", example.list(), 0, values(1, 2, "-1", "x", "y"), "Exposure Threshold Error",
         nullptr},
        {"gainXFraction", example.list(), 0, values(1, 2, "225", "1.5"), "gainX Error", nullptr},
        {"gainY", example.list(), 0, values(1, 2, "225", "-3", "abc"), "gainY Error", nullptr},
        {"otherCameraOnly", example.list(), 1, values(1, 4), "No target to initialize", nullptr},
        {"noPathNoLooseTarget", example.list(), 0, values(std::nullopt, std::nullopt),
         "No target to initialize", nullptr},
        {"noPathLooseTargets", {loose}, 0, values(std::nullopt, std::nullopt), "Path Not Selected", nullptr},
        {"looseTargetsStillChecked", {loose}, 0, values(std::nullopt, std::nullopt, "300"),
         "Exposure Threshold Error", nullptr},
        {"pathWithoutPoint", {target(QStringLiteral("P"), 1)}, 0, values(1, std::nullopt), "Point Not Selected",
         nullptr},
    };
    // Cases with two errors pin the order of the checks: the missing transfer region comes before
    // the threshold "abc", the threshold -1 before the gains "x" and "y", and the threshold 300
    // before the missing path. The limits 0 and 255 are themselves allowed, and 256 is the first
    // value refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.targets);
        // The list and the camera are both waited for before the start, because the request is
        // built from them and could otherwise still use those of the case before.
        ASSERT_TRUE(support::waitUntil([&] { return heldIds() == idsOf(c.targets); }));
        device().add(client::SelectedCameraId{c.camera});
        ASSERT_TRUE(support::waitUntil([&] { return device().state().selectedCameraId == c.camera; }));
        // Written to the kept state instead of typed in, and before the opening, because the
        // dialog fills its fields from there.
        state().values = c.values;
        forget();
        dismissToast();
        ASSERT_NE(openDialog(), nullptr);
        startAndFinish();
        const auto sent = instrument.rpcCalls(QStringLiteral("wyCalculateRefTargets720View"));
        if (c.toast) {
            EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_TRUE(dialogShown());
            // A refused start leaves the dialog open, so it is closed by hand for the next case;
            // after a sent request it has closed itself.
            closeOverlay();
        } else {
            ASSERT_EQ(sent.size(), 1);
            // Compared as text, so the order of the keys and the form of the numbers count too:
            // 50.0 and 50 would not match.
            EXPECT_EQ(client::json::dump(sent[0].params).toStdString(), c.request);
            EXPECT_EQ(toast(), QStringLiteral("Successful"));
            EXPECT_FALSE(dialogShown());
            EXPECT_TRUE(logs.contains(QStringLiteral("wyCalculateRefTargets720View-request: ")));
            EXPECT_TRUE(logs.contains(QStringLiteral("wyCalculateRefTargets720View-response: ")));
        }
    }
}

TEST_F(Initialization, TheDialogShowsItsCardsAndKeepsItsInputs)
{
    // The large window stops at the 800 × 1200 cap; in the other one 460 is 92% of 500 and 860 is
    // 86% of 1000. In the 900 × 900 window of the fixture 92% would be 828, so the width is capped
    // at 800, while the height is 86%, or 774.
    EXPECT_EQ(Dialog::dialogSize(QSizeF(2000, 2000)), QSizeF(800, 1200));
    EXPECT_EQ(Dialog::dialogSize(QSizeF(500, 1000)), QSizeF(460, 860));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog->size(), QSize(800, 774)) << "900 × 900 window";
    ASSERT_EQ(dialog->levelBoxes().size(), 3);
    for (QCheckBox* box : dialog->levelBoxes()) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_EQ(dialog->exposureField()->text(), QStringLiteral("225"));
    EXPECT_EQ(dialog->exposureField()->placeholderText(), QStringLiteral("Enter (0-255)"));
    EXPECT_EQ(dialog->gainXField()->text(), QStringLiteral("0"));
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Select Path"));
    // Three targets on the same path give a single entry.
    EXPECT_EQ(entries(dialog->pathBox()), QStringList{"Path 1"});
    EXPECT_TRUE(entries(dialog->pointBox()).isEmpty()) << "no path yet";
    EXPECT_EQ(entries(dialog->directionBox()), (QStringList{"Left", "Right", "Up", "Down", "Left up", "Left Down",
                                                            "Right Up", "Right Down"}));
    EXPECT_EQ(shown(dialog->directionBox()), QStringLiteral("Left"));
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Start initialization"));

    choose(dialog->pathBox(), QStringLiteral("Path 1"));
    // Own points only: B's transition to point 2 offers nothing more.
    EXPECT_EQ(entries(dialog->pointBox()), (QStringList{"Point 2", "Point 4"}));
    choose(dialog->pointBox(), QStringLiteral("Point 4"));
    choose(dialog->directionBox(), QStringLiteral("Right Down"));
    // The log line names the direction without the space that its label in the box has.
    EXPECT_TRUE(logs.contains(QStringLiteral("改变方向：RightDown")));
    dialog->exposureField()->setText(QStringLiteral("12"));
    dialog->gainXField()->setText(QStringLiteral("5"));
    dialog->gainYField()->setText(QStringLiteral("-6"));
    dialog->closeButton()->click();
    support::processEvents();
    EXPECT_FALSE(dialogShown());

    // This is a new dialog, so whatever it shows has come back from the state kept on the page;
    // closing does not throw the inputs away.
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Path 1"));
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Point 4"));
    EXPECT_EQ(shown(dialog->directionBox()), QStringLiteral("Right Down"));
    EXPECT_EQ(dialog->exposureField()->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog->gainXField()->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->gainYField()->text(), QStringLiteral("-6"));

    // The holder's list moves on: the boxes follow, a new path clears the point.
    client::Target moved = target(QStringLiteral("N"), 3, 7);
    load({example.a, moved});
    EXPECT_EQ(entries(dialog->pathBox()), (QStringList{"Path 1", "Path 3"}));
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Select Point")) << "point 4 has gone";
    // Only the box falls back to its placeholder when the point leaves the list; the stored point
    // stays 4. Choosing another path is what clears the stored value.
    EXPECT_EQ(state().values.point, 4);
    choose(dialog->pathBox(), QStringLiteral("Path 3"));
    EXPECT_EQ(state().values.point, std::nullopt);
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Select Point"));
}

TEST_F(Initialization, RepliesAndFailures)
{
    using support::FakeResponse;
    // The code decides and not the message: "0" and "200" succeed, while "500" fails even with the
    // message "success". The toast adds the instrument's message after a refusal; a dropped
    // connection has none, so the toast is the bare "Init failed".
    const struct Case {
        const char* name;
        FakeResponse reply;
        const char* toast;
        const char* logLine;  // null: none expected
        bool picture;
    } cases[] = {
        {"code0", FakeResponse::json({{"code", "0"}, {"msg", "ok"}}), "Successful", nullptr, true},
        {"code200", FakeResponse::json({{"code", "200"}, {"msg", "ok"}}), "Successful", nullptr, true},
        {"busy", FakeResponse::json({{"code", "500"}, {"msg", "busy"}}), "Init failed：busy", "初始化失败：", false},
        {"successMsgOtherCode", FakeResponse::json({{"code", "500"}, {"msg", "success"}}), "Init failed：success",
         "初始化失败：", false},
        {"dropped", FakeResponse::drop(), "Init failed", "初始化失败:", false},
    };
    // Camera 1 instead of the default 0, so that the picture check shows that the selected camera
    // is the one used.
    device().add(client::SelectedCameraId{1});
    ASSERT_TRUE(support::waitUntil([&] { return device().state().selectedCameraId == 1; }));
    state().values = values(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), c.reply);
        forget();
        // Logs are emptied for each case, because the successful ones check that no failure line
        // is there and would trip over one written earlier.
        client::clearLogs();
        dismissToast();
        ASSERT_NE(openDialog(), nullptr);
        startAndFinish();
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
        // The dialog closes after any reply, failed or not; it stays open only when a check stops
        // the start before anything is sent.
        EXPECT_FALSE(dialogShown());
        // The two failure lines differ in their colon, full-width after a refusal and ASCII after
        // a dropped connection, so their texts cannot be swapped.
        if (c.logLine)
            EXPECT_TRUE(logs.contains(QString::fromUtf8(c.logLine)));
        else
            EXPECT_FALSE(logs.contains(QStringLiteral("初始化失败")));

        // One millisecond short of the delay no picture may have been asked for; the last
        // millisecond sets it off, and only after a success.
        services.clock.advance(Dialog::kPictureDelayMs - 1);
        EXPECT_TRUE(picturesSince(0).isEmpty());
        services.clock.advance(1);
        if (c.picture)
            EXPECT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{1}; }));
        else
            EXPECT_TRUE(picturesSince(0).isEmpty());
    }
}

TEST_F(Initialization, OneRunAtATimeAndCancelStaysEnabled)
{
    state().values = values(1, 2);
    // The reply is held so that the run stays unfinished while the second start and the cancel are
    // tried.
    instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), instrument.ok().held());
    ASSERT_NE(openDialog(), nullptr);
    dialog->startButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyCalculateRefTargets720View") == 1; }));
    EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("Initializing..."));
    EXPECT_TRUE(dialog->startButton()->icon().isNull());
    // Called directly, so that the check covers start() itself and does not depend on whether the
    // button would take a click.
    dialog->start();
    // There is no event to wait for when nothing should happen, so the loop runs for 50 ms to give
    // an unwanted second request time to arrive.
    support::spinFor(50);
    EXPECT_EQ(calls("wyCalculateRefTargets720View"), 1) << "a second press does nothing";
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());

    // Cancel closes the dialog but does not call off the run: once the held reply is released, the
    // toast and the delayed picture still follow on the page.
    dialog->cancelButton()->click();
    support::processEvents();
    EXPECT_FALSE(dialogShown());
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !state().initializing(); }));
    support::processEvents();
    EXPECT_EQ(toast(), QStringLiteral("Successful")) << "the screen is still shown";
    services.clock.advance(Dialog::kPictureDelayMs);
    EXPECT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
}

TEST_F(Initialization, AScreenClosedDuringTheRunGetsNothing)
{
    state().values = values(1, 2);
    instrument.onRpc(QStringLiteral("wyCalculateRefTargets720View"), instrument.ok().held());
    ASSERT_NE(openDialog(), nullptr);
    dialog->startButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyCalculateRefTargets720View") == 1; }));
    delete page.data();
    support::processEvents();
    EXPECT_FALSE(dialogShown());
    instrument.http().releaseHeld();
    // The response line in the log is the sign that the reply was handled. The usual wait on
    // initializing() is not possible here, because the state is reached through the deleted page.
    ASSERT_TRUE(support::waitUntil(
        [&] { return logs.contains(QStringLiteral("wyCalculateRefTargets720View-response: ")); }));
    support::processEvents();
    EXPECT_TRUE(toasts.texts.isEmpty());
    // The delay is run out as well, since a picture asked for by a leftover timer would show only
    // then. A refused move on the cruise sheet differs: its picture goes out even after the screen
    // has closed.
    services.clock.advance(Dialog::kPictureDelayMs);
    EXPECT_TRUE(picturesSince(0).isEmpty());
}

}  // namespace
}  // namespace m9test
