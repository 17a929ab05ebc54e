// The M9 target manager: title and canvas by the model, the operate bar and tabs by
// status, calibration mode and advanced mode, the settings panels' picture refresh
// and the calibration test.

#include "m9_fixture.h"

#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/target_manager/widgets/factory_tab.h"
#include "ui/target_manager/widgets/target_operate_bar.h"

#include <QTabBar>

namespace m9test {
namespace {

using client::SecondAction;
using client::WyDeviceStatus;

using M9Screen = M9Fixture;

// Texts in index order, so a comparison checks both which tabs exist and their positions.
QStringList tabTexts(const QTabBar* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

// Without attributes the page falls back to the M9L6K title and a single camera. When the
// attributes arrive on the open page, the title and the cameras change in place.
TEST_F(M9Screen, TitleAndCamerasFollowTheModel)
{
    noAttributes();
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Target management-M9L6K"));
    EXPECT_EQ(page->canvas()->cameraIds(), QList<qint64>{0});
    EXPECT_EQ(page->pictureSection()->height(), client::TargetPictureSection::kHeight);
    EXPECT_EQ(page->storedTab(), client::ptz::kTargetsTab) << "opens on Targets";
    EXPECT_TRUE(page->targetsTab()->isVisible());

    // The M9 canvas keeps its cameras: a new count builds a new canvas.
    attributes(QStringLiteral("M9L"));
    support::processEvents();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Target management-M9L"));
    // The canvas is fetched from the page again for each check, because the earlier one has been
    // replaced; a kept pointer would no longer be the canvas in use.
    EXPECT_EQ(page->canvas()->cameraIds(), (QList<qint64>{0, 1}));
    EXPECT_TRUE(page->canvas()->isVisible());
}

// Enters through the target page instead of pushing the manager directly, so the choice of manager
// by model is covered too. With attributes set, an M9L6K shows two cameras, while the same title
// without attributes goes with one.
TEST_F(M9Screen, OpensFromTheTargetPage)
{
    attributes(QStringLiteral("M9L6K"));
    pushTargetManage();
    ASSERT_NE(page.data(), nullptr);
    EXPECT_EQ(entry->shownManager(), client::device_home::kM9TargetManage);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Target management-M9L6K"));
    EXPECT_EQ(page->canvas()->cameraIds(), (QList<qint64>{0, 1}));
}

// The status wins over the calibration mode; Calibration shows in advanced mode
// only, and the stored tab comes back when advanced mode does.
TEST_F(M9Screen, StatusCalibrationAndAdvancedModeChooseButtonsAndTabs)
{
    // The action is stored beside the button text because "Stop" stands for two different actions,
    // one ending a measurement and the other a test.
    struct Case {
        WyDeviceStatus status;
        bool calibration;
        bool advanced;
        SecondAction action;
        const char* second;
    };
    // Rows two and four have calibration mode on while the device is busy, and the button still
    // stops it. Calibration mode only matters when idle: it turns "Test" into "Calibration
    // Testing".
    const Case cases[] = {
        {WyDeviceStatus::measuring, false, false, SecondAction::stopMeasuring, "Stop"},
        {WyDeviceStatus::measuring, true, true, SecondAction::stopMeasuring, "Stop"},
        {WyDeviceStatus::testing, false, true, SecondAction::stopTesting, "Stop"},
        {WyDeviceStatus::testing, true, false, SecondAction::stopTesting, "Stop"},
        {WyDeviceStatus::idle, true, true, SecondAction::calibrationTest, "Calibration Testing"},
        {WyDeviceStatus::idle, false, false, SecondAction::batchTest, "Test"},
    };
    attributes(QStringLiteral("M9L"));
    open();
    // Kept through all cases, so the bar has to update its own buttons instead of being rebuilt on
    // a change of status or mode.
    client::TargetOperateBar* bar = page->operateBar();
    EXPECT_EQ(bar->settingButton(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) + " calibration " + std::to_string(c.calibration) +
                     " advanced " + std::to_string(c.advanced));
        attributes(QStringLiteral("M9L"), c.status);
        calibrationMode(c.calibration);
        setAdvanced(c.advanced);
        support::processEvents();
        EXPECT_EQ(page->secondAction(), c.action);
        EXPECT_EQ(bar->secondButton()->text(), QString::fromUtf8(c.second));
        EXPECT_EQ(bar->initializationButton()->text(), QStringLiteral("Initialization"));
        EXPECT_EQ(bar->lightButton()->text(), QStringLiteral("Light"));
        EXPECT_EQ(bar->cameraButton()->text(), QStringLiteral("Vision Sensor Settings"));
        EXPECT_EQ(bar->addButton()->text(), QStringLiteral("+ Add"));
        // Calibration is appended last, so the indexes of the other two tabs stay the same in both
        // modes.
        QStringList tabs{QStringLiteral("PTZ Control"), QStringLiteral("Targets")};
        if (c.advanced)
            tabs << QStringLiteral("Calibration");
        EXPECT_EQ(tabTexts(page->tabBar()), tabs);
    }

    // The last case left advanced mode off, and the Calibration tab has to exist before it can be
    // chosen.
    setAdvanced(true);
    page->chooseTab(client::ptz::kCalibrationTab);
    EXPECT_NE(page->factoryTab(), nullptr);
    setAdvanced(false);
    support::processEvents();
    // The page keeps the stored tab apart from the shown one. With Calibration stored but not
    // available, Targets is shown and the stored choice stays, which is what brings Calibration
    // back below.
    EXPECT_EQ(page->shownTab(), client::ptz::kTargetsTab);
    EXPECT_EQ(page->tabBar()->currentIndex(), client::ptz::kTargetsTab);
    // Null, so the calibration content is gone and not merely hidden; it is there again once the
    // tab returns.
    EXPECT_EQ(page->factoryTab(), nullptr);
    EXPECT_TRUE(page->targetsTab()->isVisible());
    setAdvanced(true);
    support::processEvents();
    EXPECT_EQ(page->tabBar()->currentIndex(), client::ptz::kCalibrationTab) << "back without a tap";
    EXPECT_NE(page->factoryTab(), nullptr);
    EXPECT_FALSE(page->targetsTab()->isVisible());
}

// The light and the camera panels behave alike. After a save, pictures of both cameras are
// requested 1500 ms later, in camera order.
TEST_F(M9Screen, SavedPanelsAskForEveryCamera1500MsLater)
{
    attributes(QStringLiteral("M9L"));
    open();
    for (QPushButton* button : {page->operateBar()->lightButton(), page->operateBar()->cameraButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        button->click();
        support::processEvents();
        auto* panel = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(panel, nullptr);
        // Confirm may not be enabled straight away, and clicking a disabled button does nothing,
        // so the test would then wait in vain for the panel to close.
        ASSERT_TRUE(support::waitUntil([&] { return panel->confirmButton()->isEnabled(); }));
        // The number of picture requests so far, used as an offset: only requests after it belong
        // to this save. This way the second round does not count the pictures of the first.
        const auto before = picturesSince(0).size();
        panel->confirmButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return topOverlayContent() == nullptr; })) << "saved and closed";
        // Stopping 1 ms short and then adding it pins the delay exactly: an earlier request fails
        // the first check, a later one the second.
        services.clock.advance(1499);
        EXPECT_TRUE(picturesSince(before).isEmpty());
        services.clock.advance(1);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() >= before + 2; }));
        EXPECT_EQ(picturesSince(before), (QList<int>{0, 1}));
        dismissToast();
    }
}

// Accepted or refused, the calibration test is followed by a picture after 200 ms; only the toast
// differs.
TEST_F(M9Screen, CalibrationTestToastsAndAsksThePicture200MsLater)
{
    struct Case {
        const char* name;
        bool refused;
        const char* toast;
    };
    const Case cases[] = {{"accepted", false, "Entered Testing"}, {"refused", true, "Failed"}};
    attributes(QStringLiteral("M9L"));
    calibrationMode(true);
    // Camera 1 is chosen so that the expected list {1} tells the selected camera apart from the
    // default camera 0 and from a request for every camera.
    device().add(client::SelectedCameraId{1});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.onRpc(QStringLiteral("wyTest"),
                         c.refused ? support::FakeInstrument::refusal("500", "busy") : instrument.ok());
        const auto before = picturesSince(0).size();
        // With calibration mode on and the device idle, the second button is the calibration test.
        page->operateBar()->secondButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
        services.clock.advance(199);
        EXPECT_TRUE(picturesSince(before).isEmpty());
        services.clock.advance(1);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() > before; }));
        EXPECT_EQ(picturesSince(before), QList<int>{1});
        // A toast left on screen would satisfy the next case's wait before its own toast had
        // appeared.
        dismissToast();
    }
}

}  // namespace
}  // namespace m9test
