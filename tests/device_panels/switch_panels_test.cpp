// The watermark and battery panels over the real holder and a recording
// FakeInstrument: their start values, what Confirm sends, the toast, the close, the
// callback, and the holder's attribute set after the save.

#include "panels_fixture.h"

#include "support/fake_http_server.h"
#include "ui/device_home/panels/setting_battery_management.h"
#include "ui/device_home/panels/setting_watermark.h"

#include <QCheckBox>

namespace panelstest {
namespace {

using client::SettingBatteryManagement;
using client::SettingWatermark;
using Reply = std::function<void(support::FakeInstrument&)>;

// The three replies below answer the save request and are set on the instrument before the panel
// opens. A row whose reply is left empty keeps the instrument's own answer, which the tables treat
// as a success.
const Reply refused = [](support::FakeInstrument& i) {
    i.onRpc(QStringLiteral("wySetAttributes"), support::FakeInstrument::refusal("500", "busy"));
};
// Here no answer comes back at all. The rows that use it expect the same "failed" toast as an
// outright refusal.
const Reply noReply = [](support::FakeInstrument& i) {
    i.onRpc(QStringLiteral("wySetAttributes"), support::FakeResponse::drop());
};
// The code "0" and the text "ok" look like a success, but the watermark row that uses this reply
// expects "failed" and an unchanged holder.
const Reply codeZero = [](support::FakeInstrument& i) {
    i.onRpc(QStringLiteral("wySetAttributes"), support::FakeInstrument::refusal("0", "ok"));
};

// One save by the watermark panel. The row gives the holder's start values, the instrument's reply
// and the taps, then what must be shown, sent, announced and held.
struct WatermarkRow {
    const char* name;
    Given given;
    Reply reply;
    std::function<void(SettingWatermark&)> act;
    QList<bool> shown;  // id, regions, time stamp at the start
    // The JSON is compared as text after the method name, so the order of the keys and the spacing
    // count.
    const char* sent;
    const char* toast;
    // A success means three things at once: the popup closes, the callback runs once, and the
    // popup was already closed when it ran.
    bool saved;
    std::optional<QList<bool>> held;  // the holder's three after the save; none: no set
};

class WatermarkTable : public PanelFixture, public testing::WithParamInterface<WatermarkRow> {};

TEST_P(WatermarkTable, SendsAllThreeAndUpdatesAHeldSet)
{
    const WatermarkRow& row = GetParam();
    // The holder is filled before the panel opens, because the switches are compared with the row
    // as soon as it is open.
    hold(row.given);
    if (row.reply)
        row.reply(instrument);
    // Drops whatever the set-up recorded, so that requests() lists just what the panel itself
    // causes.
    instrument.clearRecords();
    auto* panel = opened<SettingWatermark>(client::showSettingWatermark(&window, holders.device, *services, afterSave()));
    ASSERT_NE(panel, nullptr);
    // The outer parentheses keep the commas of the braced list from being read as extra macro
    // arguments.
    EXPECT_EQ((QList<bool>{panel->cameraIdSwitch()->isChecked(), panel->roiSwitch()->isChecked(),
                           panel->timestampSwitch()->isChecked()}),
              row.shown);
    EXPECT_TRUE(requests().isEmpty()) << "opening asks nothing";
    if (row.act)
        row.act(*panel);
    confirm();

    // Each row of this table expects a toast, so its appearance marks the end of the save, whether
    // it succeeded or not.
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QString::fromUtf8(row.toast));
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("wySetAttributes ") + QString::fromUtf8(row.sent)});
    EXPECT_EQ(isOpen(), !row.saved);
    EXPECT_EQ(callbacks, row.saved ? 1 : 0);
    if (row.saved)
        EXPECT_TRUE(closedAtCallback);
    const auto& held = holders.device.state().deviceAttribute;
    // This has to stop the test on a mismatch: the comparison below dereferences row.held on the
    // strength of held having a value.
    ASSERT_EQ(held.has_value(), row.held.has_value());
    if (held)
        EXPECT_EQ((QList<bool>{held->showCameraId, held->showROI, held->showTs}), *row.held);
}

// All three differ from nothing held only in part: without a set the panel shows on, off, on, so
// the id and time stamp switches prove that the held values were read.
const Given allOff = [](Attribute& a) {
    a.showCameraId = false;
    a.showROI = false;
    a.showTs = false;
};

// In "refusedLeavesTheHolder" the tap turns the time stamp on, so true is sent, but the holder
// still has false for it afterwards. A failed save must not reach the holder.
INSTANTIATE_TEST_SUITE_P(
    Saves, WatermarkTable,
    testing::Values(
        WatermarkRow{"unchangedStillSendsAllThree", allOff, {}, {}, {false, false, false},
                     R"({"showCameraId":false,"showROI":false,"showTs":false})", "successful", true,
                     QList<bool>{false, false, false}},
        WatermarkRow{"switchedRegionsReachTheHolder", allOff, {},
                     [](SettingWatermark& p) { PanelFixture::tap(p.roiSwitch()); }, {false, false, false},
                     R"({"showCameraId":false,"showROI":true,"showTs":false})", "successful", true,
                     QList<bool>{false, true, false}},
        WatermarkRow{"noSetStartsOnOffOnAndUpdatesNothing", std::nullopt, {}, {}, {true, false, true},
                     R"({"showCameraId":true,"showROI":false,"showTs":true})", "successful", true, std::nullopt},
        WatermarkRow{"refusedLeavesTheHolder", allOff, refused,
                     [](SettingWatermark& p) { PanelFixture::tap(p.timestampSwitch()); }, {false, false, false},
                     R"({"showCameraId":false,"showROI":false,"showTs":true})", "failed", false,
                     QList<bool>{false, false, false}},
        WatermarkRow{"codeZeroIsNoSuccess", allOff, codeZero, {}, {false, false, false},
                     R"({"showCameraId":false,"showROI":false,"showTs":false})", "failed", false,
                     QList<bool>{false, false, false}},
        WatermarkRow{"noReply", allOff, noReply, {}, {false, false, false},
                     R"({"showCameraId":false,"showROI":false,"showTs":false})", "failed", false,
                     QList<bool>{false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// One save by the battery panel. Unlike the watermark rows, a row here may send nothing and may
// expect no toast, so null and the empty text have meanings of their own.
struct BatteryRow {
    const char* name;
    Given given;
    Reply reply;
    std::function<void(SettingBatteryManagement&)> act;
    QList<bool> shown;  // charging, cut-off at the start
    const char* sent;   // null: nothing sent
    const char* toast;  // "": none
    bool closes;
    std::optional<QList<bool>> held;
};

class BatteryTable : public PanelFixture, public testing::WithParamInterface<BatteryRow> {};

TEST_P(BatteryTable, SendsOnlyTheChangedSwitches)
{
    const BatteryRow& row = GetParam();
    hold(row.given);
    if (row.reply)
        row.reply(instrument);
    instrument.clearRecords();
    auto* panel = opened<SettingBatteryManagement>(client::showSettingBatteryManagement(&window, holders.device, *services));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((QList<bool>{panel->chargeSwitch()->isChecked(), panel->cutoffSwitch()->isChecked()}), row.shown);
    if (row.act)
        row.act(*panel);
    confirm();

    // Rows without a request have nothing to settle and go straight to the wait on the popup and
    // the toast.
    if (row.sent)
        ASSERT_TRUE(settled(1));
    // The first half is true once the popup's state is the expected one, the second once an
    // expected toast is there. For "nothingChangedClosesSilently" the toast is "" and closes is
    // true, so the wait ends as soon as the popup has closed.
    ASSERT_TRUE(support::waitUntil([&] { return isOpen() != row.closes && (*row.toast == 0 || !toast().isEmpty()); }));
    // Gives an unwanted toast or a surplus request time to turn up before the checks that rule
    // them out.
    support::spinFor(50);
    EXPECT_EQ(toast(), QString::fromUtf8(row.toast));
    EXPECT_EQ(requests(), row.sent ? QStringList{QStringLiteral("wySetAttributes ") + QString::fromUtf8(row.sent)}
                                   : QStringList{});
    const auto& held = holders.device.state().deviceAttribute;
    // Equal presence is asserted first, so *row.held is not read when it is empty.
    ASSERT_EQ(held.has_value(), row.held.has_value());
    if (held)
        EXPECT_EQ((QList<bool>{held->batteryCharge, held->batteryLoadCutoff}), *row.held);
}

// Charging on and cut-off off. A single tap on either switch therefore gives a change whose sent
// value is easy to tell from the start value.
const Given charging = [](Attribute& a) {
    a.batteryCharge = true;
    a.batteryLoadCutoff = false;
};
const auto tapCharge = [](SettingBatteryManagement& p) { PanelFixture::tap(p.chargeSwitch()); };

// A tap on charging turns true into false and sends that key alone, while the holder ends with
// false, false because the cut-off keeps its value. With no set held, the same tap sends nothing,
// shows the Wi-Fi text and leaves the popup open.
INSTANTIATE_TEST_SUITE_P(
    Saves, BatteryTable,
    testing::Values(
        BatteryRow{"nothingChangedClosesSilently", charging, {}, {}, {true, false}, nullptr, "", true,
                   QList<bool>{true, false}},
        BatteryRow{"onlyTheChargingSwitchIsSentAndBothAreHeld", charging, {}, tapCharge, {true, false},
                   R"({"batteryCharge":false})", "successful", true, QList<bool>{false, false}},
        BatteryRow{"bothChanged", charging, {},
                   [](SettingBatteryManagement& p) {
                       // After both taps the values are false and true, the reverse of the start,
                       // so both keys are in the request, charging first.
                       PanelFixture::tap(p.chargeSwitch());
                       PanelFixture::tap(p.cutoffSwitch());
                   },
                   {true, false}, R"({"batteryCharge":false,"batteryLoadCutoff":true})", "successful", true,
                   QList<bool>{false, true}},
        BatteryRow{"noSetAsksForTheInstrumentsWifi", std::nullopt, {}, tapCharge, {true, false}, nullptr,
                   "Please connect to the device Wi-Fi before using this feature", false, std::nullopt},
        BatteryRow{"refusedLeavesTheHolder", charging, refused, tapCharge, {true, false}, R"({"batteryCharge":false})",
                   "failed", false, QList<bool>{true, false}},
        BatteryRow{"noReply", charging, noReply, tapCharge, {true, false}, R"({"batteryCharge":false})", "failed",
                   false, QList<bool>{true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply is delayed by 100 ms and the popup is cancelled after the request. The 200 ms spin
// outlasts the delay, so the reply has time to arrive with the panel gone. No toast may appear,
// and the holder keeps true although false was sent.
TEST_F(PanelFixture, ABatteryReplyAfterTheCloseChangesNothing)
{
    hold(charging);
    instrument.rpcDelayMs.insert(QStringLiteral("wySetAttributes"), 100);
    auto* panel = opened<SettingBatteryManagement>(client::showSettingBatteryManagement(&window, holders.device, *services));
    ASSERT_NE(panel, nullptr);
    tap(panel->chargeSwitch());
    confirm();
    ASSERT_TRUE(settled(1));
    tap(popup->cancelButton());
    // Waits until the popup object itself is gone, not merely hidden, before the late reply is
    // given its time.
    ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    support::spinFor(200);
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_TRUE(holders.device.state().deviceAttribute->batteryCharge);
}

}  // namespace
}  // namespace panelstest
