// Stopping: the camera-by-camera sequence with its delayed picture requests, the
// panel's Stop button and the confirmation dialog in both wordings.

#include "panel_fixture.h"

#include "base/l10n/gen/app_l10n.h"
#include "support/english_texts.h"

#include <QLabel>

#include <set>

namespace {

using client::WyDeviceStatus;
using paneltest::Json;
using paneltest::PanelFixture;
using support::FakeResponse;

// The complete picture request expected for one camera. Only the id varies, and the stop sequence
// compares the dump, so each field has to match.
Json pictureParams(int camera)
{
    Json p = Json::object();
    p["cameraId"] = camera;
    p["resizeX"] = 640;
    p["resizeY"] = 480;
    p["inverted"] = false;
    p["showROI"] = false;
    return p;
}

// Keeps the order of the calls, which is what the sequence tests check. A request without a camera
// id throws at at() and so fails the test.
std::vector<int> cameraIds(const std::vector<Json>& params)
{
    std::vector<int> out;
    for (const Json& p : params)
        out.push_back(p.at("cameraId").get<int>());
    return out;
}

class StopFixture : public PanelFixture {
protected:
    // Cameras in `refused` are refused; the others stop.
    void refuse(std::set<int> refused)
    {
        // The handler runs long after this method has returned, so it holds its own copy of the
        // set. A call without a camera id reads as -1, which no row refuses, and is answered with
        // success. An empty set lets all cameras stop.
        instrument.onRpc("wyStopMeasure", [this, refused](const support::RpcCall& call) {
            return refused.count(call.params.value("cameraId", -1)) ? support::FakeInstrument::refusal("500", "busy")
                                                                    : instrument.ok();
        });
    }

    // Lets the scheduled picture requests fall due and land.
    void pastThePictureDelay(std::size_t expected)
    {
        // The delay runs on the fake clock, so advancing by its full length makes the requests due
        // at once. The wait that follows is real time for them to reach the instrument.
        services.clock.advance(client::kStopPictureDelayMs);
        EXPECT_TRUE(support::waitUntil([&] { return sent("wyGetLatestPicture").size() == expected; }));
        support::spinFor(50);
    }
};

// `stopped` also holds a camera whose stop is refused, since it was asked; `pictures` holds only
// those that did stop.
struct SequenceCase {
    const char* name;
    const char* model;  // nullptr: no attribute set known
    std::set<int> refused;
    std::vector<int> stopped;   // stop requests, in order
    std::vector<int> pictures;  // picture requests after the delay
    const char* toast;          // of the panel's Stop
};

class StopSequence : public StopFixture, public testing::WithParamInterface<SequenceCase> {};

TEST_P(StopSequence, StopsCameraByCamera)
{
    const SequenceCase& c = GetParam();
    refuse(c.refused);
    // Without this call the device has no attribute set, so the number of cameras cannot be read
    // from a model.
    if (c.model)
        know(QString::fromLatin1(c.model), WyDeviceStatus::measuring);
    open();
    click(panel->actionButton());
    ASSERT_TRUE(waitToast(QString::fromLatin1(c.toast))) << toast().toStdString();
    EXPECT_EQ(cameraIds(sent("wyStopMeasure")), c.stopped);
    // Nothing before the delay is up.
    services.clock.advance(client::kStopPictureDelayMs - 1);
    // One millisecond short of the delay, the spin gives a request sent too early the time to show
    // up.
    support::spinFor(50);
    EXPECT_TRUE(sent("wyGetLatestPicture").empty());
    services.clock.advance(1);
    // With no pictures expected this holds at once, so the spin after it is what would reveal an
    // unwanted request.
    EXPECT_TRUE(support::waitUntil([&] { return sent("wyGetLatestPicture").size() == c.pictures.size(); }));
    support::spinFor(50);
    EXPECT_EQ(cameraIds(sent("wyGetLatestPicture")), c.pictures);
    for (const Json& p : sent("wyGetLatestPicture"))
        EXPECT_EQ(p.dump(), pictureParams(p.at("cameraId").get<int>()).dump());
    // The log line about the failed camera count has to appear for the row without attributes and
    // for no other.
    EXPECT_EQ(logs.contains(QStringLiteral("_stopMeasurement: 获取视觉传感器数量失败")), c.model == nullptr);
    EXPECT_NE(popup(), nullptr);
}

// With T8L and camera 0 refused, camera 1 is never asked and no picture follows. With M9L and
// camera 1 refused, camera 0 has already stopped, so its picture is still requested although the
// toast says "failed". A model that is not known counts as one camera, but missing attributes
// count as two.
INSTANTIATE_TEST_SUITE_P(
    Table, StopSequence,
    testing::Values(SequenceCase{"oneCamera", "P4", {}, {0}, {0}, "Measurement has been stopped."},
                    SequenceCase{"unknownModelHasOne", "X99", {}, {0}, {0}, "Measurement has been stopped."},
                    SequenceCase{"twoCameras", "T8L", {}, {0, 1}, {0, 1}, "Measurement has been stopped."},
                    SequenceCase{"firstRefusedEndsIt", "T8L", {0}, {0}, {}, "failed"},
                    SequenceCase{"secondRefusedKeepsTheFirstPicture", "M9L", {1}, {0, 1}, {0}, "failed"},
                    SequenceCase{"noAttributesStopsTwo", nullptr, {}, {0, 1}, {0, 1}, "Measurement has been stopped."}),
    [](const auto& info) { return std::string(info.param.name); });

class StopFlow : public StopFixture {};

// The pictures are the instrument's business, not the view's: they still go out when
// the panel closed before the delay was up.
TEST_F(StopFlow, PicturesOutliveThePanel)
{
    know("T8L", WyDeviceStatus::measuring);
    open();
    click(panel->actionButton());
    ASSERT_TRUE(waitToast("Measurement has been stopped."));
    // The panel closes before the clock has moved, so both picture requests are still waiting when
    // it is deleted.
    client::closePopup(panel);
    settle();
    pastThePictureDelay(2);
    EXPECT_EQ(cameraIds(sent("wyGetLatestPicture")), (std::vector<int>{0, 1}));
}

TEST_F(StopFlow, FailedPictureRequestIsOnlyLogged)
{
    instrument.onRpc("wyGetLatestPicture", support::FakeInstrument::refusal("500", "no camera"));
    know("P4", WyDeviceStatus::measuring);
    // Called without a panel. The result is true because the camera did stop; a picture refused
    // later does not change it.
    EXPECT_TRUE(support::await(client::stopMeasurement(&window, device, *services)));
    pastThePictureDelay(1);
    EXPECT_TRUE(logs.contains(QStringLiteral("获取图像失败:")));
    EXPECT_TRUE(logs.contains(QStringLiteral(" , 摄像头 : 0")));
}

// `refused` serves only as a switch here: any content makes the instrument refuse each stop,
// whichever camera it names.
struct DialogCase {
    const char* name;
    l10n::Language language;
    bool debugging;
    std::set<int> refused;
    const char* title;
    const char* question;
};

class StopDialog : public StopFixture, public testing::WithParamInterface<DialogCase> {};

TEST_P(StopDialog, AsksThenStops)
{
    const DialogCase& c = GetParam();
    // The language has to be set before the texts are fetched and the dialog is built, and it
    // holds until the end of the test.
    support::ScopedLanguage language(c.language);
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Both answers are held, so the dialog can be examined while the stop is still under way.
    instrument.onRpc("wyStopMeasure", c.refused.empty() ? instrument.ok().held()
                                                        : support::FakeInstrument::refusal("500", "busy").held());
    know("P4", WyDeviceStatus::measuring);
    client::PopupWrap* dialog = client::stopMeasuring(&window, device, *services, c.debugging);
    settle();
    ASSERT_EQ(popup(), dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(dialog->findChild<QLabel*>("confirmText")->text(), QString::fromUtf8(c.question));
    EXPECT_EQ(dialog->cancelButton()->text(), t.cancel());

    click(dialog->confirmButton());
    ASSERT_TRUE(support::waitUntil([&] { return sent("wyStopMeasure").size() == 1; }));
    // Open while stopping; a second Confirm starts nothing.
    EXPECT_EQ(popup(), dialog);
    click(dialog->confirmButton());
    support::spinFor(50);
    EXPECT_EQ(sent("wyStopMeasure").size(), 1);

    // Until this release the dialog has no outcome. Afterwards it closes in either case, so a
    // refusal also leaves only the toast behind.
    instrument.http().releaseHeld();
    const QString outcome = c.refused.empty() ? t.measureSuccessful() : t.measureFailed();
    ASSERT_TRUE(waitToast(outcome)) << toast().toStdString();
    settle();
    EXPECT_EQ(popup(), nullptr);
}

// English uses the same wording for measuring and debugging, so the rows in Russian and Chinese
// are the ones that show which wording was picked.
INSTANTIATE_TEST_SUITE_P(
    Table, StopDialog,
    testing::Values(DialogCase{"measuring", l10n::Language::en_US, false, {}, "Stop", "Are you sure to stop?"},
                    DialogCase{"debugging", l10n::Language::en_US, true, {}, "Stop", "Are you sure to stop?"},
                    DialogCase{"refused", l10n::Language::en_US, false, {0}, "Stop", "Are you sure to stop?"},
                    DialogCase{"measuringRussian", l10n::Language::ru_RU, false, {}, "Остановить измерение",
                               "Остановить измерение?"},
                    DialogCase{"debuggingRussian", l10n::Language::ru_RU, true, {}, "Закрыть отладку",
                               "Закрыть отладку?"},
                    DialogCase{"debuggingChinese", l10n::Language::zh_CN, true, {}, "关闭调试", "确定要关闭调试吗？"},
                    DialogCase{"measuringHongKong", l10n::Language::zh_HK, false, {}, "停止測量",
                               "確定要停止測量嗎？"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopFlow, CancelStopsNothing)
{
    know("P4", WyDeviceStatus::measuring);
    client::PopupWrap* dialog = client::stopMeasuring(&window, device, *services);
    settle();
    click(dialog->cancelButton());
    settle();
    // Leaves time for a stop request that should not exist to reach the instrument.
    support::spinFor(50);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(sent("wyStopMeasure").empty());
}

}  // namespace
