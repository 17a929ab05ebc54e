/*
 * Feeds events to the holder of one instrument's state and compares the state that results, with a
 * fake instrument answering its calls. Plain events take effect inside add(), so the table tests
 * read the state straight after the last one. Loads and calibrations first set isLoading and
 * finish when the reply arrives, so those tests wait for the state to change. Replies that are
 * held, delayed or failed show which result wins and what a closed or destroyed holder ignores.
 * The device resolution is static and shared between tests, so those that depend on it set it
 * first.
 */
#include "model/scale_converter.h"
#include "repository/store_fixture.h"
#include "state/wy_device_bloc.h"

#include <QTest>

#include <functional>

namespace {

using client::Json;
using client::WyDeviceAttribute;
using client::WyDeviceEvent;
using client::WyDeviceState;
using client::WyDeviceStatus;
using support::FakeResponse;
using support::waitUntil;

// The base value of the tests. Each call builds a fresh equal copy, so a test can seed the holder
// with one and compare with another.
WyDeviceAttribute attributes(WyDeviceStatus status = WyDeviceStatus::idle, bool withCamera0Calibration = false)
{
    WyDeviceAttribute a;
    a.model = "M7";
    a.wyID = "WY0001";
    a.deviceName = "pier";
    a.wyDeviceStatus = status;
    if (withCamera0Calibration) {
        client::FactoryCalibration c = WyDeviceState::defaultCalibration(0);
        // Differs from both the default distance of 20 and the initial 1, so a test can tell which
        // calibration it was given.
        c.actualMeasureDistance = 7.5;
        a.cameraFactoryCalibrations = client::CalibrationList({c});
    }
    return a;
}

// The expectation is a function, not a whole state, so that each row checks just the fields its
// events concern.
struct EventCase {
    const char* name;
    std::vector<WyDeviceEvent> events;
    std::function<void(const WyDeviceState&)> expect;
};

class WyDeviceBlocTest : public StoreTest {
protected:
    // Attribute caching started without waiting ends before the file and the fakes go.
    void TearDown() override
    {
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        // Work that the finished queries handed to the event loop gets its turn here, while the
        // repository and the fakes still exist.
        support::processEvents();
    }

    // A member of the derived fixture, so it is made after the store and the client of the base
    // and destroyed before them.
    std::unique_ptr<client::WyDeviceBloc> bloc =
        std::make_unique<client::WyDeviceBloc>("WY0001", "127.0.0.1", repository, api);
};

class DeviceEvents : public WyDeviceBlocTest, public testing::WithParamInterface<EventCase> {};

TEST_P(DeviceEvents, GiveTheirState)
{
    // Set before the events because the rectangle row is scaled with it when its event is added.
    client::ScaleConverter::setDeviceResolution({3840, 2160});
    for (const auto& event : GetParam().events)
        bloc->add(event);
    GetParam().expect(bloc->state());
}

// Starting values are picked so that the outcome shows: the unknown code 9 is sent to a measuring
// device, since on an idle one the fall back to idle could not be told from no change. A status
// that comes before the attributes is dropped because there is nothing to put it into.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceEvents,
    testing::Values(
        EventCase{"statusBeforeAttributesIsDropped",
                  {client::ReceivedWyDeviceStatusUpdate{"1"}},
                  [](const WyDeviceState& s) { EXPECT_FALSE(s.deviceAttribute); }},
        EventCase{"statusChangesOnlyTheStatus",
                  {client::UpdateDeviceAttributes{attributes()}, client::ReceivedWyDeviceStatusUpdate{"1"}},
                  [](const WyDeviceState& s) {
                      // Comparing the whole set proves that the push altered the status and no
                      // other attribute.
                      WyDeviceAttribute expected = attributes();
                      expected.wyDeviceStatus = WyDeviceStatus::measuring;
                      EXPECT_EQ(s.deviceAttribute, expected);
                      EXPECT_FALSE(s.isLoading);
                  }},
        EventCase{"unknownCodeIsIdle",
                  {client::UpdateDeviceAttributes{attributes(WyDeviceStatus::measuring)},
                   client::ReceivedWyDeviceStatusUpdate{"9"}},
                  [](const WyDeviceState& s) { EXPECT_EQ(s.deviceAttribute->wyDeviceStatus, WyDeviceStatus::idle); }},
        EventCase{"errorClearedByTheNextChange",
                  {client::ErrorOccurred{"boom"}, client::SelectedCameraId{1}},
                  [](const WyDeviceState& s) {
                      // Selecting a camera says nothing about errors, yet the message goes: a
                      // change of state does not carry it over unless it sets one.
                      EXPECT_FALSE(s.errorMessage);
                      EXPECT_EQ(s.selectedCameraId, 1);
                  }},
        EventCase{"errorStaysUntilCleared",
                  {client::ErrorOccurred{"boom"}},
                  [](const WyDeviceState& s) { EXPECT_EQ(s.errorMessage, QStringLiteral("boom")); }},
        EventCase{"errorCleared",
                  {client::ErrorOccurred{"boom"}, client::WyDeviceBlocClearErrorMessage{}},
                  [](const WyDeviceState& s) { EXPECT_FALSE(s.errorMessage); }},
        EventCase{"pictureMapKeepsTheLastCameraOnly",
                  {client::DevicePictureUpdate{0, "a.jpg"}, client::DevicePictureUpdate{1, "b.jpg"}},
                  [](const WyDeviceState& s) { EXPECT_EQ(s.cameraPicture, (std::map<qint64, QString>{{1, "b.jpg"}})); }},
        EventCase{"cameraWithoutCalibrationGetsTheDefault",
                  {client::UpdateDeviceAttributes{attributes(WyDeviceStatus::idle, true)}, client::SelectedCameraId{1}},
                  [](const WyDeviceState& s) {
                      // The list has an entry for camera 0 and none for camera 1, so camera 1 gets
                      // the default values under its own id and not the 7.5 of camera 0.
                      EXPECT_EQ(s.factoryCalibration->cameraId, 1);
                      EXPECT_EQ(s.factoryCalibration->actualMeasureDistance, 20.0);
                      EXPECT_EQ(s.factoryCalibration->focalLength, 25);
                  }},
        EventCase{"cameraWithCalibrationGetsItsOwn",
                  {client::UpdateDeviceAttributes{attributes(WyDeviceStatus::idle, true)}, client::SelectedCameraId{1},
                   client::SelectedCameraId{0}},
                  [](const WyDeviceState& s) { EXPECT_EQ(s.factoryCalibration->actualMeasureDistance, 7.5); }},
        EventCase{"cameraWithoutAttributesKeepsTheInitialCalibration",
                  {client::SelectedCameraId{1}},
                  [](const WyDeviceState& s) {
                      // Without attributes there is no list to search, and the default is not put
                      // in either: the values stay at 1.0 and 0 instead of 20.0 and 25.
                      EXPECT_EQ(s.factoryCalibration->actualMeasureDistance, 1.0);
                      EXPECT_EQ(s.factoryCalibration->focalLength, 0);
                  }},
        EventCase{"rectangleBecomesARegionAtTheDeviceResolution",
                  {client::CalibrationRectChanged{{64, 48, 128, 96}}},
                  [](const WyDeviceState& s) {
                      EXPECT_EQ(s.calibrationRect, (client::DisplayRect{64, 48, 128, 96}));
                      const client::ROI& roi = s.factoryCalibration->roi;
                      // The rectangle is left, top, right, bottom, the region is x, y, width,
                      // height. The scale is 6 across and 4.5 down: x is 64 * 6 = 384, y is 48 *
                      // 4.5 = 216, the width is (128 - 64) * 6 = 384 and the height (96 - 48) *
                      // 4.5 = 216.
                      EXPECT_EQ((std::vector<qint64>{roi.x, roi.y, roi.width, roi.height}),
                                (std::vector<qint64>{384, 216, 384, 216}));
                  }},
        EventCase{"calibrationMode",
                  {client::UpdateFactoryCalibrationMode{true}},
                  [](const WyDeviceState& s) { EXPECT_TRUE(s.isFactoryCalibrationMode); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WyDeviceBlocTest, EqualStatesAreNotAnnounced)
{
    int announced = 0;
    QObject::connect(bloc.get(), &client::WyDeviceBloc::stateChanged, [&] { ++announced; });
    bloc->add(client::SelectedCameraId{1});
    bloc->add(client::SelectedCameraId{1});
    bloc->add(client::WyDeviceBlocClearErrorMessage{});
    // The first selection moves the camera from 0 to 1 and is announced. Selecting 1 again and
    // clearing an error that is not set both give an equal state and stay silent.
    EXPECT_EQ(announced, 1);
}

// Two loads both run; the one that ends last decides.
TEST_F(WyDeviceBlocTest, LaterFinishingLoadWins)
{
    int calls = 0;
    instrument.onRpc("getAttribute", [&](const support::RpcCall&) {
        // Works on a copy, so the fake's own attributes keep their device name.
        Json client = instrument.clientAttributes;
        client["deviceName"] = ++calls == 1 ? "slow" : "fast";
        const FakeResponse reply = instrument.ok({{"client", client}, {"shared", instrument.sharedAttributes}});
        // The first request is held and the second answered at once, which makes them finish in
        // reverse order.
        return calls == 1 ? reply.held() : reply;
    });
    bloc->add(client::LoadDeviceAttributes{});
    // The second load neither cancels nor joins the first; both requests go out.
    bloc->add(client::LoadDeviceAttributes{});
    EXPECT_TRUE(bloc->state().isLoading);
    ASSERT_TRUE(waitUntil([&] { return bloc->state().deviceAttribute && bloc->state().deviceAttribute->deviceName == "fast"; }));
    // The slow one ends only now, whatever the load on the machine.
    ASSERT_EQ(instrument.http().heldCount(), 1);
    instrument.http().releaseHeld();
    // The older request finishes last and overwrites the newer result, so the name goes from fast
    // back to slow.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().deviceAttribute->deviceName == "slow"; }));
    EXPECT_FALSE(bloc->state().isLoading);
}

TEST_F(WyDeviceBlocTest, FailedLoadKeepsTheAttributes)
{
    // Gives the failing load something to lose.
    bloc->add(client::UpdateDeviceAttributes{attributes()});
    instrument.onRpc("getAttribute", FakeResponse::json({{"msg", "down"}}, 500));
    bloc->add(client::LoadDeviceAttributes{});
    // The flag is set inside add(), so this wait cannot pass before the load has begun.
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading; }));
    EXPECT_EQ(bloc->state().deviceAttribute, attributes());
    // A failed load stays silent, unlike a failed calibration, which puts its text into the state.
    EXPECT_FALSE(bloc->state().errorMessage);
}

// One source setup for the model. With M7 in the attributes the answer is M7 and no request goes
// out; with no attributes set the profile is fetched and gives P4.
struct ModelCase {
    const char* name;
    std::optional<const char*> attributeModel;  // none: no attribute set
    std::optional<FakeResponse> profileReply;    // none: the fake's own profile (model P4)
    const char* expected;
    bool profileAsked;
};

class DeviceModel : public WyDeviceBlocTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(DeviceModel, ComesFromTheAttributesElseTheProfileAndNeverFails)
{
    const ModelCase& c = GetParam();
    if (c.attributeModel) {
        WyDeviceAttribute a = attributes();
        a.model = *c.attributeModel;
        bloc->add(client::UpdateDeviceAttributes{a});
    }
    if (c.profileReply)
        instrument.onHttp("GET", "/api/device_profile", *c.profileReply);
    EXPECT_EQ(support::await(bloc->getDeviceModel()), QString::fromLatin1(c.expected));
    // Looks at the requests themselves, because a needless profile call would not change the
    // returned model.
    const bool asked = !instrument.http().requestsTo("/api/device_profile").isEmpty();
    EXPECT_EQ(asked, c.profileAsked);
    // Both sides are booleans: the failure must be logged exactly when the row supplies a profile
    // reply whose status is not 200. The call still returns a value in that case.
    EXPECT_EQ(logs.contains("getDeviceModel-failed: "), c.profileReply && c.profileReply->status != 200);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DeviceModel,
    testing::Values(ModelCase{"attributes", "M7", std::nullopt, "M7", false},
                    ModelCase{"noAttributes", std::nullopt, std::nullopt, "P4", true},
                    ModelCase{"emptyModelFailedProfile", "", FakeResponse::text("oops", 500), "", true},
                    ModelCase{"profileWithoutModel", "", FakeResponse::json({{"code", "200"}, {"data", Json::object()}}),
                              "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WyDeviceBlocTest, CalibrationStartSendsTheCanvasRectangleAndReportsFailure)
{
    client::ScaleConverter::setDeviceResolution({3840, 2160});
    // This rectangle, held in the state, supplies the region that is sent; the calibration passed
    // with the event below is a plain default.
    bloc->add(client::CalibrationRectChanged{{64, 48, 128, 96}});
    instrument.onRpc("wyFactoryCalibration", FakeResponse::json({{"msg", "camera busy"}}, 500));

    bloc->add(client::StartFactoryCalibration{WyDeviceState::defaultCalibration(1)});
    EXPECT_TRUE(bloc->state().isLoading);
    // Waits for the message, not for the loading flag, since the text is what this part is about.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().errorMessage.has_value(); }));
    EXPECT_EQ(*bloc->state().errorMessage, "Accuracy calibration failed: camera busy");
    EXPECT_FALSE(bloc->state().isLoading);
    // The camera id comes from the event's calibration, while the region is the canvas rectangle
    // scaled by 6: x is 64 * 6 and the width 64 * 6, both 384.
    const Json sent = instrument.rpcCalls("wyFactoryCalibration").first().params;
    EXPECT_EQ(sent["cameraId"], 1);
    EXPECT_EQ(sent["roi"]["x"], 384);
    EXPECT_EQ(sent["roi"]["width"], 384);

    // From here the call succeeds, so the error left by the first run has to go and must not come
    // back.
    instrument.onRpc("wyFactoryCalibration", instrument.ok());
    bloc->add(client::StartFactoryCalibration{WyDeviceState::defaultCalibration(1)});
    EXPECT_FALSE(bloc->state().errorMessage);  // the loading change clears it
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading; }));
    EXPECT_FALSE(bloc->state().errorMessage);
}

TEST_F(WyDeviceBlocTest, ClosedOrDestroyedHolderIgnoresWhatComesLater)
{
    instrument.onRpc("getAttribute", [&](const support::RpcCall&) {
        // The delay puts the reply after the close and after the destruction below.
        return instrument.ok({{"client", instrument.clientAttributes}, {"shared", instrument.sharedAttributes}}).delayed(100);
    });
    bloc->add(client::LoadDeviceAttributes{});
    bloc->close();
    EXPECT_TRUE(bloc->isClosed());
    // An event added after the close is ignored, so the selected camera stays 0 at the end.
    bloc->add(client::SelectedCameraId{1});
    // Waits well past the delay of 100, so the reply has arrived by the time the state is read.
    QTest::qWait(250);
    // The state is frozen as it was at the close: the load had set the flag, and its end no longer
    // clears it.
    EXPECT_TRUE(bloc->state().isLoading);
    EXPECT_FALSE(bloc->state().deviceAttribute);
    EXPECT_EQ(bloc->state().selectedCameraId, 0);

    auto other = std::make_unique<client::WyDeviceBloc>("WY0001", "127.0.0.1", repository, api);
    other->add(client::LoadDeviceAttributes{});
    // Destroyed with its load still pending. Nothing is left to compare, so the test passes if the
    // late reply arrives during the wait without reaching into the holder that is gone.
    other.reset();
    QTest::qWait(250);
}

}  // namespace
