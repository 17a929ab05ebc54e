// Opening the panel: the instrument's answer and the cloud copy race, the
// instrument's wins; defaults with one toast when neither answers.

#include "schedule_panel_fixture.h"

#include <QLabel>
#include <QTest>

namespace schedulepaneltest {
namespace {

// Drives the panel's load and checks which source the form ends up showing. Replies have to be
// armed before the panel opens, because opening starts the load; the tests then read the form and,
// where it matters, the toast and the log. The polling interval identifies the source: 7 is the
// fixture's instrument plan, 3 the cloud copy and 5 the form's default. Held replies fix the order
// of arrival instead of leaving it to timing.
class ScheduleLoad : public SchedulePanelFixture {};

// How the instrument treats the load call: it replies at once, replies only after releaseHeld(),
// or drops the connection.
enum class Device { answers, held, down };

struct RaceRow {
    const char* name;
    bool loggedIn;
    bool cloudId;
    bool cloudCopy;
    bool holdCloud;
    Device device;
    // After the first answer applied, then after every held answer arrived.
    int firstInterval;
    // Only the instrument's reply brings a status, so this is false while the cloud copy or the
    // defaults are shown.
    bool firstStatus;
    int finalInterval;
    bool finalStatus;
    bool failureToast;
    bool cloudAsked;
};

// In the first row the cloud's 3 appears without a status, then the released instrument reply
// replaces it with 7 and a status. In the second the cloud's 3 arrives last and 7 stays. One
// answering source is enough to avoid the toast, as cloudOnly shows. The loggedOut and noCloudId
// rows do store a copy, but it is not requested, so the form falls back to 5 with the toast.
const RaceRow kRaceRows[] = {
    {"cloudFirstInstrumentLater", true, true, true, false, Device::held, 3, false, 7, true, false, true},
    {"instrumentFirstCloudLater", true, true, true, true, Device::answers, 7, true, 7, true, false, true},
    {"cloudOnly", true, true, true, false, Device::down, 3, false, 3, false, false, true},
    {"neither", true, true, false, false, Device::down, 5, false, 5, false, true, true},
    {"loggedOut", false, true, true, false, Device::down, 5, false, 5, false, true, false},
    {"noCloudId", true, false, true, false, Device::down, 5, false, 5, false, true, false},
    {"loggedOutInstrumentAnswers", false, true, true, false, Device::answers, 7, true, 7, true, false, false},
};

class ScheduleLoadRace : public SchedulePanelFixture, public testing::WithParamInterface<RaceRow> {};

TEST_P(ScheduleLoadRace, OrderDecidesWhatTheFormShows)
{
    const RaceRow& row = GetParam();
    if (row.loggedIn)
        logIn();
    // The fixture's constructor has already set the id, so the row without one has to clear it.
    api().setDeviceUuid(row.cloudId ? std::optional<QString>(cloudId) : std::nullopt);
    if (row.cloudCopy)
        setCloudCopy(plan(3));
    // failNext() is used here to swap in a held reply, not an error: it carries the same plan(3)
    // that setCloudCopy() stored.
    if (row.holdCloud)
        cloud.failNext("GET", attributePath(),
                       support::FakeResponse::json(
                           Json::array({{{"key", "measureSchedule"}, {"value", plan(3)}, {"lastUpdateTs", 1}}}))
                           .held());
    switch (row.device) {
    // Nothing to arm: the plan(7) and status() set by the fixture's constructor are served.
    case Device::answers:
        break;
    case Device::held:
        instrument.onRpc(QStringLiteral("getMeasureSchedule"),
                         instrument.ok({{"schedule", plan(7)}, {"status", status()}}).held());
        break;
    case Device::down:
        instrument.onRpc(QStringLiteral("getMeasureSchedule"), support::FakeResponse::drop());
        break;
    }

    open();
    // Checked straight after open(), before the waits below let a reply arrive.
    ASSERT_TRUE(panel->isLoading());
    EXPECT_FALSE(panel->loadingView()->isHidden());
    ASSERT_TRUE(support::waitUntil([&] { return !panel->isLoading(); }));
    // Loading ends with the first usable answer, or once both sources have given none. The pause
    // lets the form settle; a held reply cannot slip in before the release below.
    support::spinFor(50);
    EXPECT_TRUE(panel->content()->isVisible());
    EXPECT_EQ(shownInterval(), row.firstInterval);
    EXPECT_EQ(panel->status().has_value(), row.firstStatus);

    cloud.http().releaseHeld();
    instrument.http().releaseHeld();
    support::spinFor(100);
    EXPECT_EQ(shownInterval(), row.finalInterval);
    EXPECT_EQ(panel->status().has_value(), row.finalStatus);
    const QString failure = QStringLiteral("Failed to load timed measurement. Default settings are shown.");
    // Two booleans are compared, so a row expecting no failure toast accepts an empty text or a
    // different one.
    EXPECT_EQ(toast() == failure, row.failureToast) << toast().toStdString();
    if (row.failureToast) {
        EXPECT_FALSE(panel->form()->values().enabled);
        EXPECT_EQ(panel->statusText(), "Timed measurement is not enabled");
        EXPECT_TRUE(panel->nextStartText().isEmpty());
        EXPECT_TRUE(panel->warningTexts().isEmpty());
    }
    // Login and cloud id together decide this, not the copy: the neither row has no copy and still
    // sends the request.
    EXPECT_EQ(!cloud.http().requestsTo(attributePath()).isEmpty(), row.cloudAsked);
    if (row.device == Device::down) {
        EXPECT_TRUE(logs.contains(QStringLiteral("rpc 加载定时测量失败: "))) << logs.joined().toStdString();
    }
    // The success line needs a stored copy as well as a request. A copy that loses the race is
    // logged too: instrumentFirstCloudLater expects the line although the form keeps 7.
    EXPECT_EQ(logs.contains(QStringLiteral("平台加载定时测量成功")), row.cloudCopy && row.cloudAsked);
}

// The row names become part of the test names, so they must be unique and made of characters that
// googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Orders, ScheduleLoadRace, testing::ValuesIn(kRaceRows),
                         [](const testing::TestParamInfo<RaceRow>& info) { return std::string(info.param.name); });

TEST_F(ScheduleLoad, DefaultsFollowTheModel)
{
    // The fixture's plan has mode RoundRobin and would hide the defaults if the instrument
    // answered.
    instrumentUnreachable();
    struct Row {
        const char* model;
        client::MeasureScheduleMode mode;
    };
    for (const Row& row : {Row{"M7", client::MeasureScheduleMode::cruise}, Row{"T8L", client::MeasureScheduleMode::sync},
                           Row{"", client::MeasureScheduleMode::sync}}) {
        SCOPED_TRACE(row.model);
        closeAll();
        openLoaded(QString::fromLatin1(row.model));
        const client::ScheduleFormValues& v = panel->form()->values();
        EXPECT_FALSE(v.enabled);
        EXPECT_EQ(v.measureMode, row.mode);
        EXPECT_EQ(v.windowPreset, client::WindowPreset::allDay);
        EXPECT_EQ(v.triggerType, client::MeasureScheduleTriggerType::continuous);
        EXPECT_FALSE(panel->status());
    }
}

TEST_F(ScheduleLoad, FailedCloudReadCountsAsNoCopy)
{
    logIn();
    setCloudCopy(plan(3));
    // The copy with 3 exists, so the 5 expected below shows that the failed read, not a lack of
    // data, led to the defaults.
    cloud.failNext("GET", attributePath(), support::FakeResponse::json(Json::object(), 500));
    instrumentUnreachable();
    openLoaded();
    EXPECT_TRUE(logs.contains(QStringLiteral("读取平台定时测量快照失败: "))) << logs.joined().toStdString();
    EXPECT_EQ(shownInterval(), 5);
    EXPECT_EQ(toast(), "Failed to load timed measurement. Default settings are shown.");
}

TEST_F(ScheduleLoad, InstrumentReplyIsTakenWhateverItsCode)
{
    // The interval 9 differs from the fixture's 7, which proves that the form was filled from this
    // reply despite its code 500.
    instrument.onRpc(QStringLiteral("getMeasureSchedule"), [](const support::RpcCall&) {
        return support::FakeResponse::json(
            Json{{"code", "500"}, {"msg", "busy"}, {"data", {{"schedule", plan(9)}, {"status", status()}}}});
    });
    openLoaded();
    EXPECT_EQ(shownInterval(), 9);
    EXPECT_TRUE(panel->status());
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(ScheduleLoad, LowPowerTelemetryIsReadBesideThePlan)
{
    logIn();
    instrument.scheduleStatus = status({{"nextStartAt", "2024-05-02 06:00:00"}});
    // The values are texts, as the readers must cope with them. The fraction in 1714552100.9 is
    // cut off, and the pinned clock, 1714552200, lies between sleepTs and wakeTs, which makes the
    // phase sleeping.
    for (const auto& [key, value] : {std::pair{"measureSleep", "1"}, std::pair{"sleepTs", "1714552100.9"},
                                     std::pair{"wakeTs", "1714552300"}, std::pair{"nextMeasureTs", "0"}})
        cloud.addPoint(QStringLiteral("DEVICE"), cloudId, QString::fromLatin1(key), 1000, Json(value));
    openLoaded();
    // openLoaded() waits for the plan only; the telemetry arrives on its own and needs its own
    // wait.
    ASSERT_TRUE(support::waitUntil([&] { return panel->sleepTelemetry().has_value(); }));
    EXPECT_EQ(*panel->sleepTelemetry(), (client::MeasureSleepTelemetry{true, 1714552100, 1714552300, 0}));
    EXPECT_EQ(panel->phase(), client::SchedulePhase::sleeping);
    EXPECT_EQ(panel->statusText(), "Device is sleeping");
    // nextMeasureTs 0: the instrument's own next start.
    EXPECT_EQ(panel->nextStartText(), "Next start: 5/2/2024 06:00");

    // A failed read is logged and leaves none.
    closeAll();
    cloud.failNext("GET", timeseriesPath(), support::FakeResponse::json(Json::object(), 500));
    openLoaded();
    // An absent value gives no event to wait for, so a fixed time is allowed for the read to fail.
    support::spinFor(100);
    EXPECT_FALSE(panel->sleepTelemetry());
    EXPECT_TRUE(logs.contains(QStringLiteral("读取低功耗遥测失败: ")));
}

TEST_F(ScheduleLoad, ShownInADismissibleTimedPopup)
{
    openLoaded();
    auto* overlay = client::ModalOverlay::holding(panel);
    ASSERT_NE(overlay, nullptr);
    auto* popup = qobject_cast<client::PopupWrap*>(overlay->content());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->cancelButton(), nullptr);
    EXPECT_EQ(popup->confirmButton(), nullptr);
    // A click on the backdrop, outside the panel, closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    // Closing leaves the deletion to a deferred event. It has to be delivered before the QPointer
    // can read null.
    deleteClosed();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(ScheduleLoad, AnswersAfterTheCloseChangeNothing)
{
    logIn();
    setCloudCopy(plan(3));
    cloud.failNext("GET", attributePath(),
                   support::FakeResponse::json(
                       Json::array({{{"key", "measureSchedule"}, {"value", plan(3)}, {"lastUpdateTs", 1}}}))
                       .held());
    instrument.onRpc(QStringLiteral("getMeasureSchedule"), support::FakeResponse::drop().delayed(50));
    open();
    // The close must come while the cloud request is in flight, so wait until the fake cloud is
    // holding it.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    closeAll();
    ASSERT_TRUE(panel.isNull());
    cloud.http().releaseHeld();
    // This line shows that the late answer was handled after the panel had gone. The toast is
    // looked up in the window, which outlives the panel.
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("平台加载定时测量成功")); }));
    support::processEvents();
    EXPECT_TRUE(toast().isEmpty());
}

}  // namespace
}  // namespace schedulepaneltest
