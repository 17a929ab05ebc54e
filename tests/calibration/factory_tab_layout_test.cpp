// What the tab shows for the holder's state, and when its two texts follow it.

#include "factory_tab_fixture.h"

#include <QDateTime>

namespace {

using namespace calibration_test;

// Checks what the factory calibration tab shows for a given holder state, and which changes of
// that state rewrite the distance and focal length texts. A test feeds the holder with attributes,
// a selected camera and the mode, opens the tab and reads its widgets. State sent before open()
// shows in the first drawing; for state sent after it, the tests process events before they look.
// Each table runs its rows through one test body, and the single tests cover the state before any
// attributes, choices made in the tab itself, and the history link.
struct LayoutCase {
    const char* name;
    QString model;
    bool mode;
    std::optional<FactoryCalibration> stored;  // camera 0's, from the attributes
    // Expected:
    QString modeText;
    int cameras;  // radio entries; 0: no row
    QString board;
    QString status;
    bool timeShown;
};

class TabLayout : public FactoryTabFixture, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TabLayout, FollowsModeModelAndCalibration)
{
    const LayoutCase& c = GetParam();
    std::vector<FactoryCalibration> stored;
    if (c.stored)
        stored.push_back(*c.stored);
    setAttributes(c.model, WyDeviceStatus::idle, stored);
    // Sent after the attributes: choosing a camera takes up the calibration stored for it, which
    // must be there by then.
    device.add(client::SelectedCameraId{0});
    if (c.mode)
        enterMode();
    open();

    EXPECT_EQ(tab->modeButton()->text(), c.modeText);
    EXPECT_EQ(tab->warningLabel()->text(),
              QStringLiteral("The equipment is calibrated for factory accuracy and cannot be changed at will"));
    // isHidden() tells whether the row itself was hidden, whatever its parents' state, so the
    // result does not depend on the window being on screen.
    EXPECT_EQ(!tab->cameraRow()->isHidden(), c.cameras > 0);
    EXPECT_EQ(tab->cameraButtons().size(), c.cameras);
    if (c.cameras > 0) {
        EXPECT_EQ(tab->cameraButtons()[1]->text(), QStringLiteral("1"));
        EXPECT_TRUE(tab->cameraButtons()[0]->isChecked());
        EXPECT_TRUE(tab->cameraButtons()[1]->isEnabled());
    }
    EXPECT_EQ(tab->boardBox()->currentText(), c.board);
    EXPECT_EQ(tab->boardBox()->isEnabled(), c.mode);
    EXPECT_EQ(tab->distanceField()->isReadOnly(), !c.mode);
    EXPECT_EQ(tab->focalLengthField()->isReadOnly(), !c.mode);
    EXPECT_EQ(tab->distanceField()->placeholderText(), QStringLiteral("0.01 ~ 1500"));
    EXPECT_EQ(tab->focalLengthField()->placeholderText(), QStringLiteral("1 ~ 1000"));
    EXPECT_EQ(!tab->startButton()->isHidden(), c.mode);
    EXPECT_EQ(tab->statusLabel()->text(), c.status);
    EXPECT_EQ(!tab->timeLabel()->isHidden(), c.timeShown);
    if (c.timeShown) {
        // Only rows with a stored calibration set timeShown, so the access is valid. The time is
        // converted to local time at run time, which fits the expected text to the machine's time
        // zone.
        const QString when = QDateTime::fromMSecsSinceEpoch(c.stored->ts).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(tab->timeLabel()->text(), QStringLiteral("Calibration Time：") + when);
    }
}

const qint64 kCalibratedAt = 1'700'000'123'000;

// The model t8l in lower case still gets its two cameras, while P4 and the unknown X1 get no
// camera row. A stored board that the box does not offer, here "other", falls back to
// K6-FW8H360N2Q.
INSTANTIATE_TEST_SUITE_P(
    Table, TabLayout,
    testing::Values(
        LayoutCase{"oneCameraOutsideMode", "P4", false, std::nullopt, "Enter calibration", 0, "K6-FW8H360N2Q",
                   "Calibration status：Uncalibrated", false},
        LayoutCase{"twoCamerasOutsideMode", "M9L", false, calibration(0, 3, 12, true, kCalibratedAt),
                   "Enter calibration", 2, "K6-FW8H480N2Q", "Calibration status：Calibrated", true},
        LayoutCase{"twoCamerasInMode", "t8l", true, calibration(0, 3, 12, false, 0, "K6-FW8H600N2Q"),
                   "Exit calibration", 2, "K6-FW8H600N2Q", "Calibration status：Uncalibrated", false},
        LayoutCase{"unknownModelAndBoardInMode", "X1", true, calibration(0, 3, 12, true, kCalibratedAt, "other"),
                   "Exit calibration", 0, "K6-FW8H360N2Q", "Calibration status：Calibrated", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A change of camera, distance or focal length refills both texts after the
// redraw; a change of anything else keeps what the user typed.
struct RefillCase {
    const char* name;
    std::function<void(client::WyDeviceBloc&)> change;
    // 7 and 70 mean that the typed texts survived. A refill brings back both, so a new distance of
    // 1.5 comes with the focal length 25 and not with the typed 70.
    QString distance;  // the texts after the change
    QString focalLength;
};

class TabRefill : public FactoryTabFixture, public testing::WithParamInterface<RefillCase> {};

TEST_P(TabRefill, OnlyForCameraDistanceOrFocalLength)
{
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25), calibration(1, 0.125, 8)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    ASSERT_EQ(tab->distanceField()->text(), QStringLiteral("20"));
    ASSERT_EQ(tab->focalLengthField()->text(), QStringLiteral("25"));
    type(tab->distanceField(), QStringLiteral("7"));
    type(tab->focalLengthField(), QStringLiteral("70"));

    GetParam().change(device);
    // The refill comes after the redraw, so the texts are read only when the pending events have
    // run.
    support::processEvents();
    EXPECT_EQ(tab->distanceField()->text(), GetParam().distance);
    EXPECT_EQ(tab->focalLengthField()->text(), GetParam().focalLength);
}

// Copies the holder's calibration, edits the copy and wraps it in an event, so fields the edit
// leaves alone keep their values. The holder must have a calibration, since it is read without a
// check.
client::WyDeviceEvent changed(std::function<void(FactoryCalibration&)> edit, const client::WyDeviceBloc& device)
{
    FactoryCalibration c = *device.state().factoryCalibration;
    edit(c);
    return client::UpdateFactoryCalibration{c};
}

INSTANTIATE_TEST_SUITE_P(
    Table, TabRefill,
    testing::Values(
        RefillCase{"board", [](auto& d) { d.add(changed([](auto& c) { c.targetModel = "K6-FW8H600N2Q"; }, d)); }, "7", "70"},
        RefillCase{"calibratedAndTime",
                   [](auto& d) {
                       d.add(changed([](auto& c) {
                           c.isCalibrated = true;
                           c.ts = 5;
                       }, d));
                   },
                   "7", "70"},
        RefillCase{"sameValuesAgain", [](auto& d) { d.add(changed([](auto&) {}, d)); }, "7", "70"},
        RefillCase{"distance", [](auto& d) { d.add(changed([](auto& c) { c.actualMeasureDistance = 1.5; }, d)); }, "1.5", "25"},
        RefillCase{"focalLength", [](auto& d) { d.add(changed([](auto& c) { c.focalLength = 1000; }, d)); }, "20", "1000"},
        RefillCase{"camera", [](auto& d) { d.add(client::SelectedCameraId{1}); }, "0.125", "8"},
        RefillCase{"cameraWithoutStoredCalibrationGetsTheDefault",
                   [](auto& d) {
                       // Camera 1's entry must be gone before camera 1 is chosen, or the choice
                       // would find the stored 0.125 and 8.
                       client::WyDeviceAttribute a = *d.state().deviceAttribute;
                       a.cameraFactoryCalibrations = client::CalibrationList({calibration(0, 20, 25)});
                       d.add(client::UpdateDeviceAttributes{a});
                       d.add(client::SelectedCameraId{1});
                   },
                   "20", "25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTabFixture, BeforeAnyAttributesTheHoldersFirstCalibrationIsShown)
{
    open();
    // Nothing was sent to the holder, so 1 and 0 are its starting values. The 0 is below the 1
    // that a start accepts as focal length.
    EXPECT_EQ(tab->distanceField()->text(), QStringLiteral("1"));
    EXPECT_EQ(tab->focalLengthField()->text(), QStringLiteral("0"));
    EXPECT_TRUE(tab->cameraRow()->isHidden());
    EXPECT_EQ(tab->boardBox()->currentText(), QStringLiteral("K6-FW8H360N2Q"));
}

TEST_F(FactoryTabFixture, TheVisionSensorRowSelectsTheCameraOutsideTheMode)
{
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25), calibration(1, 4, 16)});
    open();
    ASSERT_EQ(tab->cameraButtons().size(), 2);
    tab->cameraButtons()[1]->click();
    support::processEvents();
    EXPECT_EQ(device.state().selectedCameraId, 1);
    EXPECT_TRUE(tab->cameraButtons()[1]->isChecked());
    EXPECT_EQ(tab->distanceField()->text(), QStringLiteral("4"));
    EXPECT_EQ(tab->focalLengthField()->text(), QStringLiteral("16"));
}

// Outside the mode the box is disabled; in it a choice becomes the holder's board
// and leaves the typed texts.
TEST_F(FactoryTabFixture, ABoardChoiceInTheModeReachesTheHolder)
{
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    type(tab->distanceField(), QStringLiteral("9"));
    tab->boardBox()->setCurrentIndex(2);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice by the user, so the
    // test sends it by hand.
    Q_EMIT tab->boardBox()->activated(2);
    support::processEvents();
    EXPECT_EQ(device.state().factoryCalibration->targetModel, QStringLiteral("K6-FW8H600N2Q"));
    EXPECT_EQ(tab->boardBox()->currentText(), QStringLiteral("K6-FW8H600N2Q"));
    // Only the board changed, so the typed 9 is not replaced by the stored 20.
    EXPECT_EQ(tab->distanceField()->text(), QStringLiteral("9"));
}

// Works with no results yet: the link's text and historyShown() change although there are no lines
// to list.
TEST_F(FactoryTabFixture, TheHistoryLinkTogglesTheLines)
{
    open();
    EXPECT_EQ(tab->historyLink()->text(), QStringLiteral("Expand History"));
    tab->historyLink()->click();
    EXPECT_EQ(tab->historyLink()->text(), QStringLiteral("Collapse History"));
    EXPECT_TRUE(tab->historyShown());
    tab->historyLink()->click();
    EXPECT_EQ(tab->historyLink()->text(), QStringLiteral("Expand History"));
    EXPECT_TRUE(tab->historyLines().isEmpty());
}

}  // namespace
