// The T8L manager's frame: what shows by status, calibration mode, advanced mode and
// full screen; the screen for each model the target page sends here; the settings
// menu and the pictures after a saved panel; the calibration test; and the delayed
// picture requests outliving a closed or swapped-out screen.

#include "manager_fixture.h"

#include "model/roi.h"
#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/components/roi_selector/roi_camera_tile.h"
#include "ui/components/roi_selector/roi_canvas_view.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/target_manager/t8l/t8l_target_list.h"
#include "ui/target_manager/widgets/factory_tab.h"
#include "ui/target_manager/widgets/target_operate_bar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace t8ltest {
namespace {

using client::SecondAction;
using client::WyDeviceStatus;

// Puts the T8L manager into a device state, clicks through it, and reads back its widgets, its
// toasts and the requests that reached the fake instrument. Some tests push the screen directly,
// others go through the target page, which chooses the manager by model and can swap it while
// open. The picture tests share one pattern: count the requests so far, move the fake clock to one
// millisecond before the delay, expect nothing, then move it by the last one. Device state, clock
// and request counts carry on within a test, so loops compare with earlier counts and remove the
// page or toast before the next case.
struct LayoutCase {
    const char* name;
    std::optional<WyDeviceStatus::Value> status;  // none: no attribute set
    bool calibration;
    bool advanced;
    bool fullScreen;
    SecondAction action;
    const char* second;
    bool tabs;
    bool exit;
};

TEST_F(ManagerFixture, WhatShowsFollowsStatusCalibrationAdvancedModeAndFullScreen)
{
    // What the rows add up to: the tabs need advanced mode, the exit button needs calibration mode
    // as well, and full screen hides both. The second button goes by status first, so measuring
    // gives "Stop" even in calibration mode; full screen does not change its action.
    const LayoutCase cases[] = {
        {"noAttributes", std::nullopt, false, false, false, SecondAction::batchTest, "Test", false, false},
        {"idle", WyDeviceStatus::idle, false, false, false, SecondAction::batchTest, "Test", false, false},
        {"idleAdvanced", WyDeviceStatus::idle, false, true, false, SecondAction::batchTest, "Test", true, false},
        {"calibrationNotAdvanced", WyDeviceStatus::idle, true, false, false, SecondAction::calibrationTest,
         "Calibration Testing", false, false},
        {"calibrationAdvanced", WyDeviceStatus::idle, true, true, false, SecondAction::calibrationTest,
         "Calibration Testing", true, true},
        {"measuringInCalibration", WyDeviceStatus::measuring, true, true, false, SecondAction::stopMeasuring, "Stop",
         true, true},
        {"testing", WyDeviceStatus::testing, false, true, false, SecondAction::stopTesting, "Stop", true, false},
        {"initializing", WyDeviceStatus::initializing, false, false, false, SecondAction::batchTest, "Test", false,
         false},
        {"fullScreenInCalibration", WyDeviceStatus::idle, true, true, true, SecondAction::calibrationTest,
         "Calibration Testing", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status)
            attributes(QStringLiteral("T8L"), *c.status);
        else
            noAttributes();
        calibrationMode(c.calibration);
        setAdvanced(c.advanced);
        open();
        // The screen opens outside full screen, so one click turns it on.
        if (c.fullScreen)
            page->fullScreenButton()->click();
        support::processEvents();
        EXPECT_EQ(page->secondAction(), c.action);
        EXPECT_EQ(page->secondButton()->text(), QString::fromUtf8(c.second));
        EXPECT_EQ(page->tabBar()->isVisible(), c.tabs);
        EXPECT_EQ(page->exitCalibrationButton()->isVisible(), c.exit);
        EXPECT_EQ(page->appBar()->isVisible(), !c.fullScreen);
        EXPECT_EQ(page->operateBar()->isVisible(), !c.fullScreen);
        EXPECT_EQ(page->targetList()->isVisible(), !c.fullScreen);
        // The two sides must differ: the button is visible exactly when the screen is not full.
        EXPECT_TRUE(page->addButton()->isVisible() != c.fullScreen);
        EXPECT_EQ(page->pictureSection()->height() == client::TargetPictureSection::kHeight, !c.fullScreen);
        EXPECT_EQ(page->factoryTab(), nullptr) << "the Targets tab is the first";
        // The device keeps its state between cases but the screen must not: a new page shows that
        // the layout is right from the start, not just after a change.
        router->popPage(page);
        support::processEvents();
        // Deleting through a null pointer does nothing, so this holds whether or not the pop has
        // already destroyed the page.
        delete page.data();
    }
}

TEST_F(ManagerFixture, TheCalibrationTabAndTheExitButton)
{
    // Both modes are needed for the exit button; advanced mode alone would give just the tabs.
    setAdvanced(true);
    calibrationMode(true);
    open();
    ASSERT_EQ(page->tabBar()->count(), 2);
    EXPECT_EQ(page->tabBar()->tabText(0), QStringLiteral("Targets"));
    EXPECT_EQ(page->tabBar()->tabText(1), QStringLiteral("Calibration"));
    EXPECT_EQ(page->exitCalibrationButton()->text(), QStringLiteral("Exit calibration"));
    page->chooseTab(client::T8LTargetManage::kCalibrationTab);
    // The factory tab exists only while it is shown: null on the Targets tab, as the layout test
    // checks, and created by the choice above.
    ASSERT_NE(page->factoryTab(), nullptr);
    EXPECT_TRUE(page->factoryTab()->isVisible());
    EXPECT_FALSE(page->targetList()->isVisible());

    // Changed while the page is open, so this tests the switch itself and not the first layout.
    setAdvanced(false);
    EXPECT_EQ(page->factoryTab(), nullptr) << "outside advanced mode the list alone";
    EXPECT_TRUE(page->targetList()->isVisible());
    EXPECT_FALSE(page->tabBar()->isVisible());
    EXPECT_FALSE(page->exitCalibrationButton()->isVisible());
    setAdvanced(true);
    EXPECT_NE(page->factoryTab(), nullptr) << "the chosen tab is kept";

    QTest::mouseClick(page->exitCalibrationButton(), Qt::LeftButton);
    // Leaving the mode takes effect later than the click, so wait for the state before looking at
    // the buttons.
    ASSERT_TRUE(support::waitUntil([&] { return !device().state().isFactoryCalibrationMode; }));
    EXPECT_FALSE(page->exitCalibrationButton()->isVisible());
    // Still in advanced mode, but without calibration the second button is back to the batch test.
    EXPECT_EQ(page->secondButton()->text(), QStringLiteral("Test"));
}

struct ModelCase {
    const char* name;
    std::optional<QString> model;  // none: no attribute set
    const char* title;
    QList<qint64> cameras;
};

// Every model that is neither an M7, an N5 nor an M9 comes to this screen.
TEST_F(ManagerFixture, TheTargetPageOpensThisScreenForEveryOtherModel)
{
    // No attributes and an empty model are different cases: both titles fall back to T8L, but
    // without attributes there are two cameras and with an empty model just one. An unknown model
    // keeps its own name in the title and gets one camera.
    const ModelCase cases[] = {
        {"noAttributes", std::nullopt, "Target management-T8L", {0, 1}},
        {"emptyModel", QString(), "Target management-T8L", {0}},
        {"t8l", QStringLiteral("T8L"), "Target management-T8L", {0, 1}},
        {"t8dMini", QStringLiteral("T8D-MINI"), "Target management-T8D-MINI", {0, 1}},
        {"p4Mini", QStringLiteral("P4-MINI"), "Target management-P4-MINI", {0}},
        {"unknown", QStringLiteral("X1"), "Target management-X1", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.model)
            attributes(*c.model);
        else
            noAttributes();
        openThroughTargetManage();
        // Checks the target page's choice first; the screen itself is looked at below.
        EXPECT_EQ(entry->shownManager(), client::device_home::kT8LTargetManage);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->appBar()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(page->canvas()->cameraIds(), c.cameras);
        // Here the target page is what was pushed, so that is what has to be popped and deleted;
        // the manager sits inside it.
        router->popPage(entry);
        support::processEvents();
        delete entry.data();
        dismissToast();
    }
}

TEST_F(ManagerFixture, FullScreenAndBack)
{
    open();
    page->fullScreenButton()->click();
    support::processEvents();
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_EQ(page->pictureSection()->height(), window.height()) << "the whole height";
    EXPECT_TRUE(page->fullScreenButton()->property("exitFullScreen").toBool());
    // Taken in full screen, so that the two Escape presses can be told apart: the first must leave
    // the depth alone, the second lowers it by one.
    const int depth = router->depth();
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_EQ(router->depth(), depth) << "the first back only leaves full screen";
    EXPECT_EQ(page->pictureSection()->height(), client::TargetPictureSection::kHeight);
    EXPECT_FALSE(page->fullScreenButton()->property("exitFullScreen").toBool());
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_EQ(router->depth(), depth - 1) << "then back leaves the screen";
}

// Camera 0 has the placeholder picture; in the tall tiles of full screen the space
// below it shows the grid's light grey, not what was painted there before.
TEST_F(ManagerFixture, TheTiledViewFillsBelowAPictureGrey)
{
    open();
    // Full screen makes the tiles taller than their picture, and without that there would be no
    // strip below it to sample.
    page->toggleFullScreen();
    auto* toggle = page->canvas()->findChild<QToolButton*>(QStringLiteral("roiViewSwitch"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    support::processEvents();
    auto* tile = page->canvas()->findChild<client::RoiCameraTile*>(QStringLiteral("roiTile0"));
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isVisible());
    const QRect picture = tile->view()->geometry();
    // The sample is taken 10 pixels below the picture, so with 20 to spare it surely lies inside
    // the tile and not on its edge.
    ASSERT_LT(picture.bottom() + 20, tile->height()) << "room below the picture";
    // Renders the page with its children into an image, so the colour is what a user would see and
    // not a palette entry.
    const QImage shot = page->grab().toImage();
    // Half the tile's width and just under the picture, converted from the tile's coordinates to
    // those of the grabbed page.
    const QPoint below = tile->mapTo(page.data(), QPoint(tile->width() / 2, picture.bottom() + 10));
    const QColor seen = shot.pixelColor(below);
    // Three nearly equal channels make a grey; the tolerance of 8 allows for small differences in
    // rendering.
    EXPECT_NEAR(seen.red(), 224, 8) << seen.name().toStdString();
    EXPECT_NEAR(seen.green(), 224, 8);
    EXPECT_NEAR(seen.blue(), 224, 8);
}

// "Add" stays put at the right end while the row beside it scrolls under the wheel.
TEST_F(ManagerFixture, TheOperateRowScrollsWithTheWheel)
{
    // Narrow enough that the buttons do not fit; in the usual 900 pixels there might be nothing to
    // scroll.
    window.resize(260, 900);
    open();
    QScrollArea* row = page->operateBar()->row();
    QScrollBar* bar = row->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the row is wider than its room";
    // Measured in window coordinates, so a move of the button or of a parent would show.
    const QPoint add = page->addButton()->mapTo(&window, QPoint(0, 0));
    // One notch of an ordinary vertical wheel, turned down: the row has to translate it into a
    // horizontal move.
    QWheelEvent wheel(QPointF(10, 10), row->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered at once, so the bar can be read on the next line without running the event loop.
    QCoreApplication::sendEvent(row->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(page->addButton()->mapTo(&window, QPoint(0, 0)), add);

    // A drag that starts on a button moves the row back and is no tap.
    bar->setValue(0);
    QPushButton* second = page->secondButton();
    const QPointF at(second->width() / 2.0, second->height() / 2.0);
    // Sends a mouse event to the button itself, with the local point and its global counterpart. A
    // move has no button of its own, just the held one, which is why the two are separate.
    auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, local, second->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(second, &event);
    };
    // Press, two moves to 30 and then 60 pixels left, and a release, all on the button, which
    // without the drag rule would be a click.
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, at - QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, at - QPointF(60, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at - QPointF(60, 0), Qt::LeftButton, Qt::NoButton);
    support::processEvents();
    // The row follows the pointer by 60 pixels, or to its end if it has less room than that.
    EXPECT_EQ(bar->value(), std::min(60, bar->maximum()));
    EXPECT_EQ(topOverlayContent(), nullptr) << "the test dialog did not open";
    // Shows that the drag did not leave the button dead: a press and release in one place still
    // count.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_NE(topOverlayContent(), nullptr) << "a tap still opens it";
}

TEST_F(ManagerFixture, AnErrorTextIsToastedOnce)
{
    open();
    device().add(client::ErrorOccurred{QStringLiteral("boom")});
    support::processEvents();
    EXPECT_EQ(toast(), QStringLiteral("boom"));
    // The first toast has to go, or the empty text below could not tell a silent screen from a
    // toast still showing.
    dismissToast();
    // Choosing a camera changes the state without a new error, which must not bring the old text
    // back.
    device().add(client::SelectedCameraId{1});
    support::processEvents();
    EXPECT_EQ(toast(), QString()) << "the same text shows once";
}

TEST_F(ManagerFixture, SettingsMenuEntriesAndHeightByAdvancedMode)
{
    struct Case {
        bool advanced;
        QStringList entries;
        int height;
    };
    // Advanced mode adds the watermark entry, and that makes the menu 52 pixels taller: 116
    // becomes 168.
    const Case cases[] = {
        {false, {"Light Settings", "Vision Sensor Settings"}, 116},
        {true, {"Light Settings", "Vision Sensor Settings", "Watermark Settings"}, 168},
    };
    // Opened once for both cases, so the second menu has to follow a mode changed under an open
    // screen.
    open();
    for (const auto& c : cases) {
        setAdvanced(c.advanced);
        page->settingButton()->click();
        QWidget* menu = topOverlayContent();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->size(), QSize(248, c.height));
        QStringList entries;
        for (auto* button : menu->findChildren<QPushButton*>())
            entries << button->text();
        // Compares the whole list, so an entry too many fails as well as a missing one.
        EXPECT_EQ(entries, c.entries);
        // The next case takes the topmost overlay for its menu, so this one must be gone by then.
        closeOverlay();
    }
}

struct PanelCase {
    // The object name of the menu button. It starts with "menu", which the suite below cuts off
    // for the test's name.
    const char* entry;
    QString model;
    // The cameras expected to be asked for a picture, in order.
    QList<int> cameras;
};

class PanelPictures : public ManagerFixture, public testing::WithParamInterface<PanelCase> {};

// The cameras by the model when the timer fires. (The panels save only over an
// attribute set, so the counts for none are not reached from here.)
TEST_P(PanelPictures, FollowASavedPanelAfter1500Ms)
{
    const PanelCase& c = GetParam();
    attributes(c.model);
    // The watermark entry is in the menu only in advanced mode; the other panels do not need it.
    setAdvanced(true);
    open();
    page->settingButton()->click();
    QWidget* menu = topOverlayContent();
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<QPushButton*>(QString::fromLatin1(c.entry));
    ASSERT_NE(entry, nullptr);
    entry->click();
    support::processEvents();
    // The panel has taken the menu's place as the topmost overlay; the cast fails if the menu is
    // still there.
    auto* panel = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(panel, nullptr);
    // The confirm button is not enabled right away, and a click before that would be lost.
    ASSERT_TRUE(support::waitUntil([&] { return panel->confirmButton()->isEnabled(); }));
    // Counted right before the save, so pictures requested while the screen and the panel opened
    // are left out.
    const auto before = picturesSince(0).size();
    panel->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return topOverlayContent() == nullptr; })) << "the panel saved and closed";
    // The clock moves only after the panel has closed. Moved earlier, the time might pass before
    // the delay had begun, and the pictures would then come late.
    services.clock.advance(1499);
    EXPECT_TRUE(picturesSince(before).isEmpty());
    services.clock.advance(1);
    // Waits for at least the expected number, as the requests may arrive one by one; the exact
    // list is compared next.
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() >= before + c.cameras.size(); }));
    EXPECT_EQ(picturesSince(before), c.cameras);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelPictures,
                         testing::Values(PanelCase{"menuLight", QStringLiteral("T8L"), {0, 1}},
                                         PanelCase{"menuCamera", QStringLiteral("T8L"), {0, 1}},
                                         PanelCase{"menuWatermark", QStringLiteral("T8L"), {0, 1}},
                                         PanelCase{"menuLight", QStringLiteral("P4"), {0}},
                                         PanelCase{"menuWatermark", QStringLiteral("P4"), {0}}),
                         [](const auto& info) {
                             // Skips the four letters of "menu" and adds the model: "menuLight"
                             // with T8L becomes LightT8L. The names must be unique and free of
                             // characters such as "-", so a model like P4-MINI could not be added
                             // as it stands.
                             return std::string(info.param.entry + 4) + info.param.model.toStdString();
                         });

struct CalibrationCase {
    const char* name;
    // Takes the instrument because the accepting reply comes from the running object, while the
    // other two are static.
    std::function<support::FakeResponse(support::FakeInstrument&)> reply;
    const char* toast;
    const char* logged;  // "" for no debug line
};

TEST_F(ManagerFixture, CalibrationTestSendsTheFrameJudgesTheReplyAndAsksThePicture)
{
    // The accepted case must stay first: it expects no failure line in the log, and the log keeps
    // the lines of the later cases for the whole test. After a refusal the line ends with the
    // instrument's message; a dropped connection has none.
    const CalibrationCase cases[] = {
        {"accepted", [](support::FakeInstrument& i) { return i.ok(); }, "Entered Testing", ""},
        {"refused", [](support::FakeInstrument&) { return support::FakeInstrument::refusal("500", "busy"); },
         "Failed", "调试标定框失败-err: busy"},
        {"dropped", [](support::FakeInstrument&) { return support::FakeResponse::drop(); }, "Failed",
         "调试标定框失败-err: "},
    };
    attributes(QStringLiteral("T8L"));
    calibrationMode(true);
    // Camera 1 instead of the first, so that a request which ignored the choice and used 0 would
    // be noticed.
    device().add(client::SelectedCameraId{1});
    open();
    ASSERT_EQ(page->secondButton()->text(), QStringLiteral("Calibration Testing"));
    const client::DisplayRect rect = device().state().calibrationRect;
    // The full parameters: one camera with one target, whose region is the calibration frame
    // converted from display coordinates. The explicit arrays matter, because the JSON library
    // would read a bare list of name and value pairs as an object.
    const client::Json expected = {
        {"cameraTargets",
         client::Json::array(
             {{{"cameraId", 1},
               {"targets", client::Json::array({{{"targetId", "calibration"}, {"roi", client::buildRoiFromReact(rect)}}})}}})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the reply for this case before the click that asks for it.
        instrument.onRpc(QStringLiteral("wyTest"), c.reply(instrument));
        const auto tests = calls("wyTest");
        const auto before = picturesSince(0).size();
        page->secondButton()->click();
        // The toast appears once the reply has been judged, so the log and the request can be
        // checked from here on.
        ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
        ASSERT_EQ(calls("wyTest"), tests + 1);
        EXPECT_EQ(instrument.rpcCalls(QStringLiteral("wyTest")).last().params, expected);
        if (*c.logged)
            EXPECT_TRUE(logs.contains(QString::fromUtf8(c.logged)));
        else
            EXPECT_FALSE(logs.contains(QStringLiteral("调试标定框失败-err: ")));
        // The picture after a test waits 200 ms, not the 1500 ms that follow a saved panel.
        services.clock.advance(199);
        EXPECT_TRUE(picturesSince(before).isEmpty());
        services.clock.advance(1);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() > before; }));
        EXPECT_EQ(picturesSince(before), QList<int>{1}) << "the selected camera's, in both cases";
        // The last two cases both say "Failed". A toast left over would satisfy the next wait
        // before its reply had come.
        dismissToast();
    }
}

// The delayed requests hang on the RPC client: they go out after the screen closed,
// and never touch it (the sanitizers would report it).
TEST_F(ManagerFixture, PicturesStillGoOutAfterTheScreenClosed)
{
    attributes(QStringLiteral("T8L"));
    calibrationMode(true);
    instrument.onRpc(QStringLiteral("wyTest"), instrument.ok());
    open();
    // Opening the screen may ask for pictures by itself, so the count starts after that.
    const auto before = picturesSince(0).size();
    // Closed before the reply came back.
    page->secondButton()->click();
    router->popPage(page);
    // Destroys the screen while its request is still under way, so the reply finds no page.
    delete page.data();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    // Real time for the reply to be handled and the 200 ms delay to begin. If the clock moved
    // first, its step would be spent before there was a timer to fire.
    support::spinFor(50);
    services.clock.advance(200);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() > before; }));
    // No camera was chosen in this test, so the picture is the first camera's.
    EXPECT_EQ(picturesSince(before), QList<int>{0});

    // Closed after a panel's save.
    open();
    page->settingButton()->click();
    topOverlayContent()->findChild<QPushButton*>(QStringLiteral("menuLight"))->click();
    support::processEvents();
    auto* panel = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return panel->confirmButton()->isEnabled(); }));
    panel->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return topOverlayContent() == nullptr; }));
    // Taken after the panel closed and before the clock moves, so the two delayed pictures are
    // still to come.
    const auto saved = picturesSince(0).size();
    router->popPage(page);
    // This time the save is complete and just the delay is pending when the page goes.
    delete page.data();
    support::processEvents();
    services.clock.advance(1500);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() >= saved + 2; }));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(picturesSince(saved), (QList<int>{0, 1}));
}

// The target page picks its manager again on each state: a T8L becoming an M9L swaps
// this screen out while its picture timer is pending.
TEST_F(ManagerFixture, SwappedForTheM9ScreenWhileATimerIsPending)
{
    attributes(QStringLiteral("T8L"));
    // The swap is the target page's doing, so the screen must be opened through it; pushed
    // directly it would stay.
    openThroughTargetManage();
    ASSERT_NE(page, nullptr);
    page->settingButton()->click();
    topOverlayContent()->findChild<QPushButton*>(QStringLiteral("menuLight"))->click();
    support::processEvents();
    auto* panel = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return panel->confirmButton()->isEnabled(); }));
    panel->confirmButton()->click();
    // The save has to be finished before the model changes, so that the delay is already running
    // when the screen goes.
    ASSERT_TRUE(support::waitUntil([&] { return topOverlayContent() == nullptr; }));

    attributes(QStringLiteral("M9L"));
    support::processEvents();
    EXPECT_EQ(entry->shownManager(), client::device_home::kM9TargetManage);
    // The pointer clears itself when the widget is destroyed, so null means deleted and not just
    // hidden.
    EXPECT_EQ(page, nullptr) << "the old screen is gone";
    // Looks through the target page as well, in case a second T8L screen had been left behind
    // there.
    EXPECT_EQ(entry->findChildren<client::T8LTargetManage*>().size(), 0);
    // What the M9 screen asks for by itself comes first.
    const auto swapped = picturesSince(0).size();
    // The clock has stood still since the save, so the swap has used up none of the 1500 ms.
    services.clock.advance(1499);
    EXPECT_TRUE(picturesSince(swapped).isEmpty());
    services.clock.advance(1);
    // One picture for each of two cameras, though the screen that started the delay no longer
    // exists.
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() >= swapped + 2; }));
    EXPECT_EQ(picturesSince(swapped), (QList<int>{0, 1}));
}

// An M7 shows this screen until its attributes arrive.
TEST_F(ManagerFixture, AnM7ShowsThisScreenUntilItsAttributesCome)
{
    // Without attributes the target page cannot know the model and falls back to this screen.
    noAttributes();
    openThroughTargetManage();
    ASSERT_NE(page, nullptr);
    attributes(QStringLiteral("M7"));
    support::processEvents();
    EXPECT_EQ(entry->shownManager(), client::device_home::kM7TargetManage);
    // The T8L screen is destroyed as the M7 one takes over, not kept behind it.
    EXPECT_EQ(page, nullptr);
}

}  // namespace
}  // namespace t8ltest
