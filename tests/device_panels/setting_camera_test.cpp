// The vision sensor panel over a recording FakeInstrument: what the isp read makes
// of the exposure and gain, what Confirm writes, and that nothing is written without
// a successful read or after the panel has gone.

#include "panels_fixture.h"

#include "support/fake_http_server.h"
#include "ui/components/toast.h"
#include "ui/device_home/panels/setting_camera.h"
#include "view_models/setting_camera_form.h"

namespace panelstest {
namespace {

using client::SettingCamera;

// Drives the panel as a user would and inspects what reached the fake instrument. A test first
// sets the instrument's isp list or reply, since opening the panel starts the read; open() then
// waits until the form has left its loading state. After that the stepper and gain tags are
// changed, confirm() is tapped, and the ispCtl calls, toast, popup and callback count are checked.
// Two tables cover good values and failed reads, and the single tests cover reopening, failed
// writes and late replies.
class CameraFixture : public PanelFixture {
public:
    SettingCamera* open(int cameraId)
    {
        // Records are dropped before the panel opens, so the requests seen later are those of this
        // panel, beginning with its read.
        instrument.clearRecords();
        auto* panel = opened<SettingCamera>(client::showSettingCamera(&window, *services, cameraId, afterSave()));
        // A non-fatal check, as GoogleTest's fatal ones need a function returning void. A null
        // panel makes the wait fail and is returned, so callers assert on the result.
        EXPECT_TRUE(support::waitUntil(
            [&] { return panel && panel->form().loadState() != client::SettingCameraForm::Load::loading; }));
        return panel;
    }
    [[nodiscard]] static QStringList selectedTags(const SettingCamera& panel)
    {
        QStringList out;
        for (const auto* tag : panel.gainTags()) {
            if (tag->isChecked())
                out << tag->text();
        }
        return out;
    }
};

using Act = std::function<void(SettingCamera&)>;

struct CameraRow {
    const char* name;
    Json isp;  // the instrument's list
    Act act;
    // What the panel shows after the read, before act changes anything; the same goes for
    // selected.
    int shownMs;
    QStringList selected;
    const char* written;  // the ispCtl params, or null when nothing is sent
    const char* toast;
};

class CameraTable : public CameraFixture, public testing::WithParamInterface<CameraRow> {};

// Both outcomes end in a toast, so the test waits for that and then branches: a refused value
// leaves the panel open with nothing written, and a good one gives exactly one write, a closed
// panel and one callback.
TEST_P(CameraTable, ShowsTheReadValuesAndWritesThemBack)
{
    const CameraRow& row = GetParam();
    instrument.clientAttributes["isp"] = row.isp;
    SettingCamera* panel = open(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(requests(), QStringList{R"(getAttribute {"keys":["isp"]})"});
    EXPECT_EQ(panel->exposure()->value(), row.shownMs);
    EXPECT_EQ(selectedTags(*panel), row.selected);
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    // Rows with an empty act confirm the values just as they were read.
    if (row.act)
        row.act(*panel);
    confirm();

    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QString::fromUtf8(row.toast));
    // Gives a write that should not have been sent, or a second one, time to arrive before the
    // calls are counted.
    support::spinFor(50);
    const auto writes = instrument.rpcCalls(QStringLiteral("ispCtl"));
    if (!row.written) {
        EXPECT_TRUE(writes.isEmpty());
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(callbacks, 0);
        return;
    }
    ASSERT_EQ(writes.size(), 1);
    // Comparing the dumped text fixes the order of the keys as well as their values.
    EXPECT_EQ(writes.first().params.dump(), std::string(row.written));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(closedAtCallback);
}

// The two entries differ in both values, so a panel for camera 1 that took the first entry would
// show 30 ms instead of 15.
const Json kTwoCameras = Json::array({{{"cameraId", 0}, {"expTime", 30000}, {"gain", 8192}},
                                      {{"cameraId", 1}, {"expTime", 15500}, {"gain", 4096}}});

// Exposure is shown in whole milliseconds and written back times 1000: 15500 shows 15 and is
// written as 15000, even if untouched. Gain is 1024 per step, so 4096 selects 4x and 16384 is 16x.
// 3000 matches no tag, yet is written back unchanged. 40 is still accepted, while 0 and 41 are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, CameraTable,
    testing::Values(
        CameraRow{"thisCamerasExposureCutToWholeMs", kTwoCameras, {}, 15, {"4x"},
                  R"({"action":"setConfig","isp":[{"cameraId":1,"expTime":15000,"gain":4096}]})", "successful"},
        CameraRow{"aGainOfNoStepSelectsNoTagAndIsWrittenBack",
                  Json::array({{{"cameraId", 1}, {"expTime", 20000}, {"gain", 3000}}}), {}, 20, {},
                  R"({"action":"setConfig","isp":[{"cameraId":1,"expTime":20000,"gain":3000}]})", "successful"},
        CameraRow{"aTagAndATypedExposure", kTwoCameras,
                  [](SettingCamera& p) {
                      PanelFixture::tap(p.gainTags()[4]);
                      PanelFixture::tap(p.gainTags()[4]);  // tapping it again keeps it
                      EXPECT_EQ(CameraFixture::selectedTags(p), QStringList{"16x"});
                      PanelFixture::step(p.exposure(), 40);
                  },
                  15, {"4x"}, R"({"action":"setConfig","isp":[{"cameraId":1,"expTime":40000,"gain":16384}]})",
                  "successful"},
        CameraRow{"exposureZeroRefused", kTwoCameras, [](SettingCamera& p) { PanelFixture::step(p.exposure(), 0); },
                  15, {"4x"}, nullptr, "Exposure time must be between 1ms and 40ms"},
        CameraRow{"exposure41Refused", kTwoCameras, [](SettingCamera& p) { PanelFixture::step(p.exposure(), 41); },
                  15, {"4x"}, nullptr, "Exposure time must be between 1ms and 40ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// A way to make the read fail, applied to the instrument before the panel opens.
struct LoadFailure {
    const char* name;
    std::function<void(support::FakeInstrument&)> make;
};

class CameraLoadFailure : public CameraFixture, public testing::WithParamInterface<LoadFailure> {};

TEST_P(CameraLoadFailure, ShowsFailedAndKeepsConfirmDisabled)
{
    GetParam().make(instrument);
    SettingCamera* panel = open(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->form().loadState(), client::SettingCameraForm::Load::failed);
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    // The button is disabled, so this tap must have no effect; the wait that follows would let a
    // stray write show up.
    confirm();
    support::spinFor(50);
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("ispCtl")).isEmpty()) << "20 ms and 2x are not the instrument's";
    EXPECT_TRUE(isOpen());
}

// A dropped reply, a missing list, a list without camera 1 and an entry lacking exposure and gain
// must all end in the same failed state, with no default values taken in their place.
INSTANTIATE_TEST_SUITE_P(
    Reads, CameraLoadFailure,
    testing::Values(
        LoadFailure{"noReply", [](support::FakeInstrument& i) { i.onRpc(QStringLiteral("getAttribute"), support::FakeResponse::drop()); }},
        LoadFailure{"noIspList", [](support::FakeInstrument& i) { i.clientAttributes.erase("isp"); }},
        LoadFailure{"noEntryForTheCamera",
                    [](support::FakeInstrument& i) {
                        i.clientAttributes["isp"] = Json::array({{{"cameraId", 0}, {"expTime", 1000}, {"gain", 1024}}});
                    }},
        LoadFailure{"anUnreadableEntry",
                    [](support::FakeInstrument& i) { i.clientAttributes["isp"] = Json::array({{{"cameraId", 1}}}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraFixture, AFailedReadIsReadAgainOnReopening)
{
    instrument.onRpc(QStringLiteral("getAttribute"), support::FakeResponse::drop());
    ASSERT_NE(open(0), nullptr);
    tap(popup->cancelButton());
    // The pointer turns null when the popup is destroyed, so the reopening below starts with a new
    // panel.
    ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    Json item = {{"cameraId", 0}, {"expTime", 25000}, {"gain", 1024}};
    Json client = Json::object();
    client["isp"] = Json::array({item});
    // Replaces the dropped reply set above with a full answer in the client and shared layout.
    instrument.onRpc(QStringLiteral("getAttribute"), instrument.ok({{"client", client}, {"shared", Json::object()}}));
    SettingCamera* panel = open(0);
    ASSERT_NE(panel, nullptr);
    // 25000 read on the second opening shows as 25, so the earlier failure was not kept.
    EXPECT_EQ(panel->exposure()->value(), 25);
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
}

TEST_F(CameraFixture, RefusedOrUnansweredWritesFail)
{
    for (const auto& reply : {support::FakeInstrument::refusal("500", "busy"), support::FakeResponse::drop()}) {
        instrument.onRpc(QStringLiteral("ispCtl"), reply);
        ASSERT_NE(open(0), nullptr);
        confirm();
        ASSERT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(callbacks, 0);
        EXPECT_TRUE(logs.contains(QStringLiteral("设置相机失败：")));
        tap(popup->cancelButton());
        ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
        // Runs out the toast's display time. Without this the second pass would find the first
        // pass's "failed" still showing and its wait would succeed too early.
        services.clock.advance(client::kToastMs);
        ASSERT_TRUE(support::waitUntil([&] { return toast().isEmpty(); }));
    }
}

TEST_F(CameraFixture, RepliesAfterTheCloseChangeNothing)
{
    // The read answers after a cancel.
    instrument.rpcDelayMs.insert(QStringLiteral("getAttribute"), 100);
    instrument.clearRecords();
    // Opened directly, since open() would wait for the very reply that has to come after the
    // cancel.
    ASSERT_NE(opened<SettingCamera>(client::showSettingCamera(&window, *services, 0, afterSave())), nullptr);
    tap(popup->cancelButton());
    ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    ASSERT_TRUE(settled(1));
    // Longer than the 100 ms reply delay, so the reply has arrived by the time the toast is
    // checked.
    support::spinFor(150);
    EXPECT_TRUE(toast().isEmpty());

    // The write answers after a cancel.
    instrument.rpcDelayMs.clear();
    instrument.rpcDelayMs.insert(QStringLiteral("ispCtl"), 100);
    ASSERT_NE(open(0), nullptr);
    confirm();
    // Two requests: the read made by open(), which cleared the records first, and the write. The
    // cancel thus comes after the write has reached the instrument but before its answer.
    ASSERT_TRUE(settled(2));
    tap(popup->cancelButton());
    ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    support::spinFor(200);
    EXPECT_TRUE(toast().isEmpty());
    // The write did go out, but with the panel gone its answer gives neither a toast nor a
    // callback.
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace panelstest
