// Entering the mode, starting a calibration (stopping a test, waiting for an idle
// instrument, the busy question, the checks of the two texts) and the results that
// arrive on the live stream.

#include "factory_tab_fixture.h"

#include <QDateTime>

namespace {

using namespace calibration_test;
using support::FakeInstrument;
using support::FakeResponse;

// Drives the tab from entering the mode to the results of a calibration. The fake instrument
// records the calls it gets, so the tests read from its list what was sent, and settle() gives an
// unwanted call time to show up. Waits and delays run on the fake clock, while requests travel
// over a real local connection; a test therefore lets the calls arrive first and moves the clock
// afterwards. Whether a wait ends in a start depends on the status the holder has at that moment,
// which the tests set through the attributes or push().
struct ModeCase {
    const char* name;
    std::optional<FakeResponse> reply;  // none: the client model below
    const char* clientModel;
    bool entered;
    const char* toast;
};

class EnterMode : public FactoryTabFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(EnterMode, NeedsTheInstrumentsOwnModel)
{
    const ModeCase& c = GetParam();
    instrument.clientAttributes["model"] = c.clientModel;
    if (c.reply)
        instrument.onRpc(QStringLiteral("getAttribute"), *c.reply);
    // The holder has M9L in every row, so the refusals for an empty or Undefined model show that
    // the instrument's answer decides, not the attributes already held.
    setAttributes("M9L");
    open();
    tab->modeButton()->click();
    // Read before any event can run: the click itself must set the tab busy and lock the button,
    // so that a second click cannot send another request meanwhile.
    EXPECT_TRUE(tab->busy());
    EXPECT_FALSE(tab->modeButton()->isEnabled());
    ASSERT_TRUE(support::waitUntil([&] { return !tab->busy(); }));
    // A dropped connection is tried again by the transport.
    EXPECT_FALSE(calls("getAttribute").isEmpty());
    EXPECT_EQ(device.state().isFactoryCalibrationMode, c.entered);
    EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
    EXPECT_EQ(tab->modeButton()->text(), c.entered ? QStringLiteral("Exit calibration") : QStringLiteral("Enter calibration"));
}

// A model that is empty or the text Undefined keeps the mode closed with a toast. A refused or
// dropped request keeps it closed too, but with no toast.
INSTANTIATE_TEST_SUITE_P(
    Table, EnterMode,
    testing::Values(ModeCase{"ownModel", std::nullopt, "M9L", true, ""},
                    ModeCase{"emptyModel", std::nullopt, "", false, "Configure the equipment model before calibration"},
                    ModeCase{"undefinedModel", std::nullopt, "Undefined", false,
                             "Configure the equipment model before calibration"},
                    ModeCase{"refusedRequest", FakeInstrument::refusal("500", "busy"), "M9L", false, ""},
                    ModeCase{"droppedRequest", FakeResponse::drop(), "M9L", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTabFixture, LeavingTheModeAsksNothing)
{
    setAttributes("M9L");
    enterMode();
    open();
    tab->modeButton()->click();
    support::processEvents();
    EXPECT_FALSE(device.state().isFactoryCalibrationMode);
    // enterMode() sets the mode in the holder without asking the instrument, so a recorded call
    // could only come from the click.
    EXPECT_TRUE(calls("getAttribute").isEmpty());
    EXPECT_TRUE(tab->startButton()->isHidden());
}

// The texts go through the checks in order, the distance first; what passes is
// sent with the holder's calibration.
struct InputCase {
    const char* name;
    QString distance;
    QString focalLength;
    const char* toast;  // "": sent
    // Read only in rows that are sent; the others leave both at 0.
    double sentDistance;
    qint64 sentFocalLength;
};

class StartInputs : public FactoryTabFixture, public testing::WithParamInterface<InputCase> {};

TEST_P(StartInputs, AreCheckedBeforeTheStart)
{
    const InputCase& c = GetParam();
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    type(tab->distanceField(), c.distance);
    type(tab->focalLengthField(), c.focalLength);
    confirmStart();
    // A request sent in spite of a bad text would need time to arrive, and the empty list below
    // would prove nothing without the pause.
    settle();

    if (*c.toast) {
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
        EXPECT_TRUE(calls("wyFactoryCalibration").isEmpty());
        EXPECT_FALSE(bar());
        EXPECT_EQ(tab->distanceField()->text(), c.distance);
        EXPECT_FALSE(tab->busy());
        return;
    }
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyFactoryCalibration").size() == 1; }));
    const Json params = calls("wyFactoryCalibration").first().params;
    EXPECT_EQ(params["actualMeasureDistance"].get<double>(), c.sentDistance);
    EXPECT_EQ(params["focalLength"].get<qint64>(), c.sentFocalLength);
    EXPECT_EQ(params["cameraId"], 0);
    EXPECT_EQ(params["targetModel"], "K6-FW8H480N2Q");
    EXPECT_EQ(toast(), QString());
}

const char* kDistanceToast = "The range of calibration distance should be between 0.01 and 1500";
const char* kFocalToast = "Focal Length Error";

// Both bounds belong to the range: 0.01 and 1500 are sent, 0.009 and 1500.1 are not. NaN has its
// own row because it compares false with both bounds, so a test for too small or too large would
// let it pass. With 0 in both fields only the distance is reported, and 2.5 as focal length is
// refused, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Table, StartInputs,
    testing::Values(InputCase{"lowestDistance", "0.01", "25", "", 0.01, 25},
                    InputCase{"highestDistance", "1500", "25", "", 1500, 25},
                    InputCase{"trimmed", " 2.5 ", " 30 ", "", 2.5, 30},
                    InputCase{"distanceTooShort", "0.009", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceTooLong", "1500.1", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceEmpty", "", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceNaN", "NaN", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceInfinite", "inf", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceNotANumber", "abc", "25", kDistanceToast, 0, 0},
                    InputCase{"distanceCheckedFirst", "0", "0", kDistanceToast, 0, 0},
                    InputCase{"lowestFocalLength", "20", "1", "", 20, 1},
                    InputCase{"highestFocalLength", "20", "1000", "", 20, 1000},
                    InputCase{"focalLengthZero", "20", "0", kFocalToast, 0, 0},
                    InputCase{"focalLengthTooLong", "20", "1001", kFocalToast, 0, 0},
                    InputCase{"focalLengthNotWhole", "20", "2.5", kFocalToast, 0, 0},
                    InputCase{"focalLengthEmpty", "20", "", kFocalToast, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTabFixture, AnIdleStartShowsTheBarThenAsksForThePictureEvenAfterTheTabWent)
{
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25), calibration(1, 6, 12)});
    device.add(client::SelectedCameraId{1});
    enterMode();
    open();
    confirmStart();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyFactoryCalibration").size() == 1; }));
    EXPECT_EQ(calls("wyFactoryCalibration").first().params["cameraId"], 1);
    EXPECT_TRUE(calls("wyStopMeasure").isEmpty());
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->text(), QStringLiteral("Equipment calibration in progress"));
    EXPECT_EQ(bar()->kind(), client::BottomBarKind::progress);

    services.clock.advance(client::FactoryTab::kPictureDelayMs - 1);
    settle();
    EXPECT_TRUE(calls("wyGetLatestPicture").isEmpty());
    // The picture is still asked when the tab has gone meanwhile.
    delete tab.data();
    // The bar and the picture request must not depend on the tab, which is gone now. Its QPointer
    // is null, so the fixture's own delete does nothing.
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyGetLatestPicture").size() == 1; }));
    EXPECT_EQ(calls("wyGetLatestPicture").first().params["cameraId"], 1);
    EXPECT_TRUE(bar());
    // The three moves add up to the bar's full time: the delay less 1, then 1, then kProgressBarMs
    // less the delay.
    services.clock.advance(client::FactoryTab::kProgressBarMs - client::FactoryTab::kPictureDelayMs);
    support::processEvents();
    EXPECT_FALSE(bar());
}

TEST_F(FactoryTabFixture, CancelInTheConfirmationSendsNothing)
{
    setAttributes("M9L");
    enterMode();
    open();
    tab->startButton()->click();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog()->confirmButton()->text(), QStringLiteral("Calibration"));
    dialog()->cancelButton()->click();
    settle();
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(tab->busy());
    EXPECT_TRUE(instrument.rpcCalls().isEmpty());
}

// A testing instrument is stopped camera by camera; the first refusal ends the
// stops with a toast and the start goes on once the instrument is idle.
struct StopCase {
    const char* name;
    QList<bool> accepted;  // per camera, in order
    // With a refusal on camera 0, camera 1 is not asked and the list is {0}; a refusal on camera 1
    // gives {0, 1}.
    QList<int> stopped;    // cameras asked
    bool toast;
};

class StopTheTest : public FactoryTabFixture, public testing::WithParamInterface<StopCase> {};

TEST_P(StopTheTest, BeforeTheStart)
{
    const StopCase& c = GetParam();
    instrument.onRpc(QStringLiteral("wyStopMeasure"), [this, c](const support::RpcCall& call) {
        const int camera = call.params["cameraId"].get<int>();
        return c.accepted.value(camera) ? instrument.ok() : FakeInstrument::refusal("500", "still testing");
    });
    setAttributes("M9L", WyDeviceStatus::testing, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    confirmStart();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyStopMeasure").size() == c.stopped.size(); }));
    // The wait above ends at the expected count; the pause lets one stop too many show up in the
    // list.
    settle();
    QList<int> stopped;
    for (const auto& call : calls("wyStopMeasure"))
        stopped << call.params["cameraId"].get<int>();
    EXPECT_EQ(stopped, c.stopped);
    EXPECT_EQ(toast(), c.toast ? QStringLiteral("Failed") : QString());

    // Still testing: the first wait runs; idle by its end, the start follows.
    EXPECT_TRUE(calls("wyFactoryCalibration").isEmpty());
    // Pushed before the clock moves, because the status counts at the end of a wait and a later
    // push would be seen only by the next one.
    push("2");
    services.clock.advance(client::FactoryTab::kIdleWaitMs);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyFactoryCalibration").size() == 1; }));
    EXPECT_FALSE(dialog());
}

INSTANTIATE_TEST_SUITE_P(Table, StopTheTest,
                         testing::Values(StopCase{"bothAccepted", {true, true}, {0, 1}, false},
                                         StopCase{"firstRefused", {false, true}, {0}, true},
                                         StopCase{"secondRefused", {true, false}, {0, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTabFixture, AMeasuringInstrumentIsNotStoppedAndIsAskedAboutAfterFourAndAHalfSeconds)
{
    setAttributes("M9L", WyDeviceStatus::measuring, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    confirmStart();
    // A single move runs through the first two waits and ends 1 ms before the third does; the
    // question may come only after all three.
    services.clock.advance(3 * client::FactoryTab::kIdleWaitMs - 1);
    settle();
    EXPECT_FALSE(dialog());
    services.clock.advance(1);
    support::processEvents();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Device busy"));
    EXPECT_EQ(dialog()->confirmButton()->text(), QStringLiteral("Agree and Continue"));
    EXPECT_TRUE(tab->busy());

    dialog()->cancelButton()->click();
    settle();
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(tab->busy());
    // Unlike a testing instrument, a measuring one is not stopped at any point.
    EXPECT_TRUE(calls("wyStopMeasure").isEmpty());
    EXPECT_TRUE(calls("wyFactoryCalibration").isEmpty());

    // Asked again, agreeing starts it all the same.
    confirmStart();
    services.clock.advance(3 * client::FactoryTab::kIdleWaitMs);
    support::processEvents();
    ASSERT_TRUE(dialog());
    // No idle status was pushed, so the start goes out although the holder still has the
    // instrument as measuring.
    dialog()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyFactoryCalibration").size() == 1; }));
    EXPECT_FALSE(tab->busy());
}

TEST_F(FactoryTabFixture, AnInstrumentIdleAfterTheSecondWaitStartsWithoutAsking)
{
    setAttributes("M9L", WyDeviceStatus::initializing, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    enterMode();
    open();
    confirmStart();
    services.clock.advance(client::FactoryTab::kIdleWaitMs);
    // The first wait has already ended without an idle status, so this push counts at the end of
    // the second. The third wait and the question are not needed then.
    push("2");
    services.clock.advance(client::FactoryTab::kIdleWaitMs);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyFactoryCalibration").size() == 1; }));
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(calls("wyStopMeasure").isEmpty());
}

TEST_F(FactoryTabFixture, ATabClosedWhileWaitingStartsNothing)
{
    setAttributes("M9L", WyDeviceStatus::measuring, {calibration(0, 20, 25)});
    enterMode();
    open();
    confirmStart();
    services.clock.advance(client::FactoryTab::kIdleWaitMs);
    delete tab.data();
    // Longer than the two waits left, so the question would be open by now if the waiting had gone
    // on. The picture request, in contrast, outlives its tab.
    services.clock.advance(3 * client::FactoryTab::kIdleWaitMs);
    settle();
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(calls("wyFactoryCalibration").isEmpty());
}

TEST_F(FactoryTabFixture, TwoResultsInARowAreListedInArrivalOrderAndReloadTheAttributes)
{
    const qint64 first = 1'700'000'100'000;
    const qint64 second = 1'700'000'200'000;
    setAttributes("M9L", WyDeviceStatus::idle, {calibration(0, 20, 25)});
    device.add(client::SelectedCameraId{0});
    open();
    // Only the instrument has the calibrated entry; the holder was given an uncalibrated one, so
    // isCalibrated can turn true only through a reload.
    instrument.clientAttributes["cameraFactoryCalibrations"] =
        Json::array({calibration(0, 20, 25, true, second).toJson()});

    instrument.ws().pushEvent(QStringLiteral("FactoryCalibration"), {{"camera", 0}, {"status", true}}, first);
    ASSERT_TRUE(support::waitUntil([&] { return tab->history().size() == 1; }));
    EXPECT_EQ(toast(), QStringLiteral("Successful"));
    instrument.ws().pushEvent(QStringLiteral("FactoryCalibration"), {{"camera", 0}, {"status", false}}, second);
    instrument.ws().pushStatus(QStringLiteral("1"));
    ASSERT_TRUE(support::waitUntil([&] { return tab->history().size() == 2; }));
    EXPECT_EQ(toast(), QStringLiteral("Failed"));

    // One reload per result makes two calls; the loading flag must be down as well, so that the
    // state is read after the second answer.
    ASSERT_TRUE(support::waitUntil([&] {
        return calls("getAttribute").size() == 2 && !device.state().isLoading && device.state().factoryCalibration->isCalibrated;
    }));
    support::processEvents();
    // The last result was a failure, yet the status reads Calibrated: it follows the reloaded
    // attributes and not the result.
    EXPECT_EQ(tab->statusLabel()->text(), QStringLiteral("Calibration status：Calibrated"));
    EXPECT_TRUE(tab->historyLines().isEmpty());
    tab->historyLink()->click();
    const auto at = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // The times are those the events carried, oldest first; a success ends in ✓ and a failure in
    // x.
    EXPECT_EQ(tab->historyLines(), QStringList({at(first) + QStringLiteral(" ✓"), at(second) + QStringLiteral(" x")}));
}

}  // namespace
