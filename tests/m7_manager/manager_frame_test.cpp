// The M7 manager's frame: title and motors by model, the operate bar by status, the
// tabs by advanced mode, full screen, the error toasts, the settings menu and the
// calibration test.

#include "manager_fixture.h"

#include "ui/components/cruise_point_selector.h"
#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/components/roi_selector/roi_canvas_view.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/target_manager/m7/m7_targets_tab.h"
#include "ui/target_manager/widgets/factory_tab.h"

#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace m7test {
namespace {

using client::WyDeviceStatus;

// The model changes on the open page through new attributes, without reopening it, so title and
// motors must follow live: M7 gives motors 1 and 2, N5 gives motor 2 and Z1 gives none.
TEST_F(ManagerFixture, TitleAndMotorsFollowTheModel)
{
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Target management-M7"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element lists below need none.
    EXPECT_EQ(page->availableMotors(), (QList<int>{1, 2}));
    EXPECT_EQ(page->secondButton()->text(), QStringLiteral("Test"));
    attributes(QStringLiteral("N5"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Target management-N5"));
    EXPECT_EQ(page->availableMotors(), QList<int>{2});
    EXPECT_EQ(page->targetsTab()->cruiseSelector()->availableMotors(), QList<int>{2}) << "the selector moves only those";
    attributes(QStringLiteral("Z1"));
    EXPECT_TRUE(page->availableMotors().isEmpty());
}

// A running status outranks calibration mode: measuring with the mode on still reads "Stop", while
// idle with the mode on reads "Calibration Testing".
TEST_F(ManagerFixture, SecondButtonFollowsStatusThenCalibrationMode)
{
    struct Case {
        WyDeviceStatus::Value status;
        bool calibration;
        const char* text;
    };
    const Case cases[] = {
        {WyDeviceStatus::idle, false, "Test"},
        {WyDeviceStatus::idle, true, "Calibration Testing"},
        {WyDeviceStatus::measuring, true, "Stop"},
        {WyDeviceStatus::testing, true, "Stop"},
        {WyDeviceStatus::initializing, false, "Test"},
    };
    open();
    for (const auto& c : cases) {
        // All cases share one page, so each pass sets both mode and status and nothing carries
        // over from the case before.
        device().add(client::UpdateFactoryCalibrationMode{c.calibration});
        attributes(QStringLiteral("M7"), c.status);
        // The text depends on the mode as well as the status, so it is read only once the state
        // holds this case's mode.
        ASSERT_TRUE(support::waitUntil([&] { return device().state().isFactoryCalibrationMode == c.calibration; }));
        EXPECT_EQ(page->secondButton()->text(), QString::fromUtf8(c.text))
            << WyDeviceStatus(c.status).toString().toStdString() << " " << c.calibration;
    }
}

TEST_F(ManagerFixture, StopButtonsUseTheirWording)
{
    open();
    struct Case {
        WyDeviceStatus::Value status;
        const char* title;
    };
    for (const Case& c : {Case{WyDeviceStatus::measuring, "Stop"}, Case{WyDeviceStatus::testing, "Stop"}}) {
        attributes(QStringLiteral("M7"), c.status);
        QTest::mouseClick(page->secondButton(), Qt::LeftButton);
        // The cast gives null both when no overlay is open and when its content is something other
        // than the confirmation popup, so the assert below covers both.
        auto* popup = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(popup, nullptr) << "stopMeasuring asks first";
        // Cancelling clears the overlay; left open, it could be taken for the next case's popup.
        popup->cancelButton()->click();
        support::processEvents();
    }
}

// The stored index and the index shown can differ: with 2 stored, leaving advanced mode shows tab
// 1 but keeps the 2, so turning the mode on again brings tab 2 back.
TEST_F(ManagerFixture, TabsFollowAdvancedModeAndKeepTheStoredIndex)
{
    open();
    EXPECT_EQ(page->tabBar()->count(), 2);
    EXPECT_EQ(page->tabBar()->currentIndex(), 1);
    EXPECT_TRUE(page->targetsTab()->isVisible());
    setAdvanced(true);
    ASSERT_EQ(page->tabBar()->count(), 3);
    EXPECT_EQ(page->tabBar()->tabText(2), QStringLiteral("Calibration"));
    // Index 2 exists only with three tabs, hence the assert on the count before it.
    page->chooseTab(2);
    EXPECT_EQ(page->tabBar()->currentIndex(), 2);
    ASSERT_NE(page->factoryTab(), nullptr);
    EXPECT_FALSE(page->targetsTab()->isVisible());

    setAdvanced(false);
    EXPECT_EQ(page->tabBar()->count(), 2);
    // The fallback to tab 1 must not be written to the store, or the return to the calibration tab
    // below would fail.
    EXPECT_EQ(page->storedTab(), 2);
    EXPECT_EQ(page->tabBar()->currentIndex(), 1);
    EXPECT_TRUE(page->targetsTab()->isVisible());
    EXPECT_EQ(page->factoryTab(), nullptr) << "the calibration tab goes when not shown";

    setAdvanced(true);
    EXPECT_EQ(page->tabBar()->currentIndex(), 2);
    EXPECT_NE(page->factoryTab(), nullptr);
    page->chooseTab(0);
    EXPECT_TRUE(page->ptzTab()->isVisible());
    EXPECT_FALSE(page->targetsTab()->isVisible());
}

// Escape has two stages: in full screen it restores the normal layout and leaves the router's
// depth alone, and after that it pops the screen.
TEST_F(ManagerFixture, FullScreenHidesTheRestAndBackLeavesItFirst)
{
    open();
    EXPECT_EQ(page->pictureSection()->height(), client::TargetPictureSection::kHeight);
    page->fullScreenButton()->click();
    support::processEvents();
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_FALSE(page->appBar()->isVisible());
    EXPECT_FALSE(page->tabBar()->isVisible());
    // Being taller than the normal height is enough here; the exact geometry is checked by the
    // FullScreenPicture cases.
    EXPECT_GT(page->pictureSection()->height(), client::TargetPictureSection::kHeight);
    // Taken while in full screen, so both Escape presses are measured against the same depth:
    // unchanged after the first, one less after the second.
    const int depth = router->depth();
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_TRUE(page->appBar()->isVisible());
    EXPECT_EQ(router->depth(), depth) << "the first back only leaves full screen";
    // Outside full screen handleBack returns false, so it has not used up the back, and the Escape
    // further down can leave the screen.
    EXPECT_FALSE(page->handleBack());
    EXPECT_EQ(page->pictureSection()->height(), client::TargetPictureSection::kHeight);
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_EQ(router->depth(), depth - 1) << "then back leaves the screen";
}

// In the app the screen sits inside the target-management page: Esc leaves full
// screen, then the page.
TEST_F(ManagerFixture, EscapeLeavesTheScreenOpenedThroughTargetManage)
{
    openThroughTargetManage();
    ASSERT_NE(page, nullptr);
    // The depth is read after opening, so it counts the page that the second Escape must remove.
    const int depth = router->depth();
    page->toggleFullScreen();
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_EQ(router->depth(), depth);
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_EQ(router->depth(), depth - 1);
    // The depth alone would not tell which page went, so the current page is also checked to be no
    // longer the one opened.
    EXPECT_NE(router->currentPage(), entry.data());
}

// One window size with the place where a 4:3 picture must land in it.
struct FullScreenCase {
    QSize window;
    QRectF picture;  // painted, in the picture section's coordinates
};

// ManagerFixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class FullScreenPicture : public ManagerFixture, public testing::WithParamInterface<FullScreenCase> {};

// The canvas takes the section's size: in full screen the picture fills the window
// at its 4:3 aspect, centred along the other axis.
TEST_P(FullScreenPicture, FillsTheWindowAtThePicturesAspect)
{
    // The size is set before opening, since the section is later compared with exactly this size.
    window.resize(GetParam().window);
    open();
    page->toggleFullScreen();
    support::processEvents();
    QWidget* section = page->pictureSection();
    // The expected rectangles assume a section as large as the window, so a mismatch ends the test
    // before any picture is measured.
    ASSERT_EQ(section->size(), GetParam().window);
    auto* view = page->canvas()->findChild<client::RoiCanvasView*>(QStringLiteral("roiSingleView"));
    ASSERT_NE(view, nullptr);
    // Without a loaded picture there is no painted rectangle worth comparing.
    ASSERT_TRUE(view->painter().image());
    const client::DisplayRect shown = view->painter().displayRect();
    // The display rectangle is in the view's own coordinates; adding the view's origin within the
    // section moves it into those of the expected one. mapTo needs the section to be an ancestor
    // of the view.
    const QPointF at = view->mapTo(section, QPoint(0, 0));
    const QRectF painted(QPointF(shown.left, shown.top) + at, QPointF(shown.right, shown.bottom) + at);
    const QRectF& expected = GetParam().picture;
    // Within a pixel: the box is laid out in whole pixels.
    EXPECT_NEAR(painted.left(), expected.left(), 1);
    // For the 900x900 window the exact top is 112.5 against an expected 112, which the tolerance
    // allows.
    EXPECT_NEAR(painted.top(), expected.top(), 1);
    EXPECT_NEAR(painted.width(), expected.width(), 1);
    EXPECT_NEAR(painted.height(), expected.height(), 1);

    page->toggleFullScreen();
    support::processEvents();
    EXPECT_EQ(section->height(), client::TargetPictureSection::kHeight);
    EXPECT_EQ(view->height(), client::TargetPictureSection::kHeight) << "back to the section's height";
}

INSTANTIATE_TEST_SUITE_P(Windows, FullScreenPicture,
                         testing::Values(FullScreenCase{{900, 900}, {0, 112, 900, 675}},
                                         FullScreenCase{{1200, 700}, {133, 0, 933, 700}},
                                         FullScreenCase{{1000, 750}, {0, 0, 1000, 750}},
                                         FullScreenCase{{640, 1000}, {0, 260, 640, 480}}),
                         [](const auto& info) {
                             // The size becomes the test's name, such as 900x900, so two cases
                             // must not share a window size: names have to be unique.
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height());
                         });

// A text is compared with the last one toasted, and clearing the error does not reset that memory.
TEST_F(ManagerFixture, AnErrorTextIsToastedOnceUntilAnotherCameBetween)
{
    open();
    struct Step {
        std::optional<QString> error;  // none: a change that clears the text
        const char* toast;              // "" for none
    };
    // After the first "boom", a repeat stays silent, even with a cleared error in between; "bang"
    // replaces the remembered text, so the last "boom" shows again.
    const Step steps[] = {
        {QStringLiteral("boom"), "boom"},
        {QStringLiteral("boom"), ""},
        {std::nullopt, ""},
        {QStringLiteral("boom"), ""},
        {QStringLiteral("bang"), "bang"},
        {QStringLiteral("boom"), "boom"},
    };
    int n = 0;
    for (const auto& step : steps) {
        if (step.error)
            device().add(client::ErrorOccurred{*step.error});
        else
            device().add(client::SelectedCameraId{0});
        support::processEvents();
        EXPECT_EQ(toast(), QString::fromUtf8(step.toast)) << "step " << n++;
        // A toast left standing would be read as the next step's, and steps that expect none would
        // fail.
        dismissToast();
    }
}

TEST_F(ManagerFixture, SettingsMenuEntriesAndHeightByAdvancedMode)
{
    struct Case {
        bool advanced;
        QStringList entries;
        int height;
    };
    // Advanced mode adds the watermark entry, and the menu grows by 168 - 116 = 52 pixels for it.
    const Case cases[] = {
        {false, {"Light Settings", "Vision Sensor Settings"}, 116},
        {true, {"Light Settings", "Vision Sensor Settings", "Watermark Settings"}, 168},
    };
    open();
    for (const auto& c : cases) {
        setAdvanced(c.advanced);
        page->settingButton()->click();
        QWidget* menu = topOverlayContent();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QStringLiteral("targetSettingsMenu"));
        EXPECT_EQ(menu->size(), QSize(248, c.height));
        QStringList entries;
        for (auto* button : menu->findChildren<QPushButton*>())
            entries << button->text();
        // The lists are compared in order and in full, so a moved entry or an extra button in the
        // menu fails too.
        EXPECT_EQ(entries, c.entries);
        // The menu has to go before the next pass, which takes the topmost overlay for its own
        // menu.
        client::ModalOverlay::topmost(&window)->close();
        support::processEvents();
    }
}

TEST_F(ManagerFixture, PicturesFollowASavedPanelAfter1500Ms)
{
    struct Case {
        const char* entry;
        bool save;
        QList<int> cameras;
    };
    // The last case cancels the panel, so its empty list means that no picture may be asked for.
    const Case cases[] = {
        {"menuLight", true, {0}},
        {"menuCamera", true, {0}},
        {"menuWatermark", true, {0}},
        {"menuCamera", false, {}},
    };
    // The watermark entry exists only in advanced mode, so the mode is set before the menu is
    // used.
    setAdvanced(true);
    open();
    for (const auto& c : cases) {
        page->settingButton()->click();
        QWidget* menu = topOverlayContent();
        ASSERT_NE(menu, nullptr);
        auto* entry = menu->findChild<QPushButton*>(QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr) << c.entry;
        entry->click();
        support::processEvents();
        auto* panel = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(panel, nullptr) << c.entry;
        // The camera panel takes Confirm once it has read the camera's values.
        ASSERT_TRUE(support::waitUntil([&] { return panel->confirmButton()->isEnabled(); })) << c.entry;
        // Counted once the panel is ready and before it closes, so only requests that follow the
        // save or cancel are judged.
        const auto before = pictureCameras().size();
        if (c.save)
            panel->confirmButton()->click();
        else
            panel->cancelButton()->click();
        EXPECT_TRUE(support::waitUntil([&] { return topOverlayContent() == nullptr; })) << "the panel closes itself";
        // Stops one millisecond short of the delay; the next single step of the fake clock
        // completes the 1500.
        services.clock.advance(1499);
        // The fake clock does not move real traffic, so real time is given for a request sent too
        // early to arrive and be counted.
        support::spinFor(50);
        EXPECT_EQ(pictureCameras().size(), before) << c.entry;
        services.clock.advance(1);
        // For the cancelled panel this holds at once, as nothing is added to the count; the wait
        // after it is what gives an unwanted request time to show up.
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() >= before + c.cameras.size(); }));
        support::spinFor(50);
        EXPECT_EQ(pictureCameras().mid(before), c.cameras) << c.entry;
    }
}

// Codes 200 and 0 both count as success, while a refusal and a dropped connection give the same
// failure toast. The picture is asked for after 200 ms in every case, failures included.
TEST_F(ManagerFixture, CalibrationTestJudgesTheReplyAndAsksThePicture)
{
    struct Case {
        const char* name;
        // A function rather than a ready response, because some replies are built by the
        // instrument, which the test's body passes in.
        std::function<support::FakeResponse(support::FakeInstrument&)> reply;
        const char* toast;
    };
    const Case cases[] = {
        {"code 200", [](support::FakeInstrument& i) { return i.ok(); }, "Entered Testing"},
        {"code 0",
         [](support::FakeInstrument&) { return support::FakeResponse::json({{"code", "0"}, {"msg", "ok"}}); },
         "Entered Testing"},
        {"refused", [](support::FakeInstrument&) { return support::FakeInstrument::refusal("500", "busy"); },
         "Failed"},
        {"dropped", [](support::FakeInstrument&) { return support::FakeResponse::drop(); }, "Failed"},
    };
    open();
    device().add(client::UpdateFactoryCalibrationMode{true});
    // The click is meant for the button in calibration mode, so its text must have changed first.
    ASSERT_TRUE(support::waitUntil([&] { return page->secondButton()->text() == QStringLiteral("Calibration Testing"); }));
    for (const auto& c : cases) {
        instrument.onRpc(QStringLiteral("wyTest"), c.reply(instrument));
        // The instrument's records pile up over the cases, so each pass compares with the counts
        // taken just before its click.
        const auto tests = calls("wyTest");
        const auto pictures = pictureCameras().size();
        page->secondButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); })) << c.name;
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast)) << c.name;
        // Exactly one request per click, so a failed or dropped one is not sent again; it also
        // makes sure that last() below has an entry to return.
        ASSERT_EQ(calls("wyTest"), tests + 1);
        const client::Json params = instrument.rpcCalls(QStringLiteral("wyTest")).last().params;
        const client::Json& camera = params["cameraTargets"][0];
        EXPECT_EQ(camera["cameraId"], 0);
        EXPECT_EQ(camera["targets"][0]["targetId"], "calibration");
        // The holder's rectangle (270, 190)-(370, 290) on the canvas, in device pixels.
        EXPECT_EQ(client::ROI::fromJson(camera["targets"][0]["roi"]).toJson(),
                  client::roiFromRect(device().state().calibrationRect).toJson());
        // Wrapping in std::string compares the characters; two plain char pointers would be
        // compared by address.
        if (std::string(c.toast) == "Failed") {
            EXPECT_TRUE(logs.contains(QStringLiteral("调试标定框失败-err: "))) << c.name;
        }
        // The picture must still be missing at 199 ms and come with the one millisecond added
        // below.
        services.clock.advance(199);
        support::spinFor(30);
        EXPECT_EQ(pictureCameras().size(), pictures) << c.name;
        services.clock.advance(1);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() == pictures + 1; })) << c.name;
        // The next pass waits for any non-empty toast, so this one must be gone or it would be
        // taken for the new result.
        dismissToast();
    }
}

}  // namespace
}  // namespace m7test
