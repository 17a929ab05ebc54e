// Save, Clear, Stop and Wake: what each sends, what it shows after, which toast,
// and that nothing moves once the panel is closed.

#include "schedule_panel_fixture.h"

#include "ui/components/confirm_dialog.h"

#include <QLabel>

namespace schedulepaneltest {
namespace {

const QString kSuccessful = QStringLiteral("successful");
const QString kFailed = QStringLiteral("failed");

// Common base of the action tests. They prepare replies on the fake instrument, open the panel
// with openLoaded(), press a button, mostly through clickAndSettle(), and then read the toast, the
// recorded RPC calls, the log and the form.
class ScheduleActions : public SchedulePanelFixture {
protected:
    // The Clear dialog's buttons, once it is up.
    [[nodiscard]] client::PopupWrap* clearDialog() const
    {
        return client::ConfirmDialog::shown(&window);
    }
    void clickAndSettle(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        // click() on a disabled button does nothing, so a wrong state would otherwise look like a
        // missing reply. isVisibleTo() asks about the button within the panel, whether or not the
        // window itself is on screen.
        ASSERT_TRUE(button->isVisibleTo(panel) && button->isEnabled());
        button->click();
        settle();
    }
};

// The first three are answers the panel can understand, so the instrument has decided. With
// unreadable and dropped its decision is unknown, and the outcome depends on the cloud.
enum class SetReply { accepted, refusedWithPlan, refusedBare, unreadable, dropped };
enum class CloudWrite { ok, refused };

struct SaveRow {
    const char* name;
    SetReply reply;
    bool loggedIn;
    CloudWrite write;
    QString toast;
    bool cloudWritten;
    // True only where the status in the reply must replace the loaded one.
    bool statusFromReply;
    // Null makes no demand on the log.
    const char* logLine;
};

// A refusal by the instrument is final: failed, and nothing goes to the cloud even when logged in.
// Without a readable answer a logged-in user's plan is written to the cloud instead and counts as
// successful; logged out, or with that write refused, the result is failed.
const SaveRow kSaveRows[] = {
    {"accepted", SetReply::accepted, true, CloudWrite::ok, kSuccessful, false, true, nullptr},
    {"refusedWithPlan", SetReply::refusedWithPlan, true, CloudWrite::ok, kFailed, false, false,
     "保存定时测量RPC失败: code=500, msg=busy"},
    {"refusedBare", SetReply::refusedBare, true, CloudWrite::ok, kFailed, false, false,
     "保存定时测量RPC失败: code=500, msg=busy"},
    {"unreadableLoggedIn", SetReply::unreadable, true, CloudWrite::ok, kSuccessful, true, false,
     "保存定时测量RPC失败: "},
    {"unreadableLoggedOut", SetReply::unreadable, false, CloudWrite::ok, kFailed, false, false,
     "定时测量RPC失败，平台快照未写入: rpcError="},
    {"unreachableLoggedIn", SetReply::dropped, true, CloudWrite::ok, kSuccessful, true, false, "保存定时测量RPC失败: "},
    {"unreachableLoggedOut", SetReply::dropped, false, CloudWrite::ok, kFailed, false, false,
     "定时测量RPC失败，平台快照未写入: rpcError="},
    {"cloudWriteRefused", SetReply::dropped, true, CloudWrite::refused, kFailed, false, false,
     "定时测量平台快照写入失败: rpcError="},
};

class ScheduleSave : public ScheduleActions, public testing::WithParamInterface<SaveRow> {};

TEST_P(ScheduleSave, OutcomeDecidesToastAndCloudCopy)
{
    const SaveRow& row = GetParam();
    if (row.loggedIn)
        logIn();
    openLoaded();
    // Plan 7 is the loaded one. One refused reply carries plan 11, so the interval tells later
    // which of them the form shows.
    ASSERT_EQ(shownInterval(), 7);
    // An edit before Save, so the plan sent differs from the one loaded.
    panel->form()->enableSwitch()->click();
    ASSERT_FALSE(panel->form()->values().enabled);

    // The pause marks this status as the reply's, so that it can be told from the loaded one at
    // the end.
    const Json replyStatus = status({{"manualPaused", true}});
    switch (row.reply) {
    case SetReply::accepted:
        // Echoes the plan that was sent. The lambda refers to locals of this test, which are still
        // alive while clickAndSettle() waits for the reply.
        instrument.onRpc(QStringLiteral("setMeasureSchedule"), [&](const support::RpcCall& call) {
            return instrument.ok({{"schedule", call.params["schedule"]}, {"status", replyStatus}});
        });
        break;
    case SetReply::refusedWithPlan:
        instrument.onRpc(QStringLiteral("setMeasureSchedule"),
                         support::FakeResponse::json(Json{{"code", "500"},
                                                          {"msg", "busy"},
                                                          {"data", {{"schedule", plan(11)}, {"status", replyStatus}}}}));
        break;
    case SetReply::refusedBare:
        instrument.onRpc(QStringLiteral("setMeasureSchedule"), support::FakeInstrument::refusal(500, "busy"));
        break;
    case SetReply::unreadable:
        // The call succeeds, but the data has neither a schedule nor a status, so it cannot
        // confirm what was saved.
        instrument.onRpc(QStringLiteral("setMeasureSchedule"), instrument.ok(Json{{"saved", true}}));
        break;
    // The address changes only after openLoaded(), so the first load still worked and Save alone
    // meets the dead port.
    case SetReply::dropped:
        // Nothing listens there: the connection is refused.
        api().rebase(QStringLiteral("http://127.0.0.1:1"));
        break;
    }
    // Set before the click, because the cloud write follows the failed RPC within the same Save.
    if (row.write == CloudWrite::refused)
        cloud.failNext("POST",
                       QStringLiteral("/api/plugins/telemetry/DEVICE/%1/attributes/SHARED_SCOPE").arg(cloudId),
                       support::FakeResponse::json(Json::object(), 500));

    clickAndSettle(panel->saveButton());
    EXPECT_EQ(toast(), row.toast);
    const auto sent = instrument.rpcCalls(QStringLiteral("setMeasureSchedule"));
    // A dropped request never reaches the fake. In the other cases exactly one call is recorded,
    // so a silent retry would fail the test.
    if (row.reply == SetReply::dropped) {
        EXPECT_TRUE(sent.isEmpty());
    } else {
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].params["schedule"]["enabled"], false);
    }
    const std::optional<Json> copy = cloudCopy();  // as the platform lists it: {key, value, lastUpdateTs}
    EXPECT_EQ(copy.has_value(), row.cloudWritten);
    if (copy) {
        // The plan as an object, not as its text.
        const Json value = copy->value("value", Json());
        ASSERT_TRUE(value.is_object()) << copy->dump();
        EXPECT_EQ(value.value("enabled", Json()), false) << copy->dump();
        EXPECT_EQ(value.value("roundRobinInterval", Json()), 7);
    }
    // Whatever the outcome, the form keeps the edit (the reply echoes it, the copy is it).
    EXPECT_FALSE(panel->form()->values().enabled);
    EXPECT_EQ(shownInterval(), 7);
    // Only the accepted row takes over the reply's status; the refusal that also carries one
    // leaves the loaded status in place.
    EXPECT_EQ(panel->status().has_value() && panel->status()->manualPaused, row.statusFromReply);
    EXPECT_TRUE(panel->status().has_value());
    if (row.logLine) {
        EXPECT_TRUE(logs.contains(QString::fromUtf8(row.logLine))) << logs.joined().toStdString();
    }
    EXPECT_TRUE(panel->saveButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ScheduleSave, testing::ValuesIn(kSaveRows),
                         [](const testing::TestParamInfo<SaveRow>& info) { return std::string(info.param.name); });

TEST_F(ScheduleActions, SaveWithoutTimesSendsNothing)
{
    openLoaded();
    // Fixed times chosen, none added.
    Q_EMIT panel->form()->triggerRow()->chosen(2);
    ASSERT_EQ(panel->form()->values().triggerType, client::MeasureScheduleTriggerType::times);
    // The missing times stop Save before any RPC, so there is no reply to wait for and processing
    // events is enough. The toast names the problem instead of a plain failed.
    panel->saveButton()->click();
    support::processEvents();
    EXPECT_EQ(toast(), "Add at least one fixed time");
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("setMeasureSchedule")).isEmpty());
    EXPECT_FALSE(panel->isBusy());
}

TEST_F(ScheduleActions, BusyKeepsTheActionsApart)
{
    openLoaded();
    instrument.onRpc(QStringLiteral("setMeasureSchedule"),
                     instrument.ok({{"schedule", plan(7)}, {"status", status()}}).held());
    panel->saveButton()->click();
    // Both conditions are awaited, since the panel can turn busy before its request arrives at the
    // fake.
    ASSERT_TRUE(support::waitUntil(
        [&] { return panel->isBusy() && instrument.rpcCalls(QStringLiteral("setMeasureSchedule")).size() == 1; }));
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    EXPECT_FALSE(panel->clearLink()->isEnabled());
    EXPECT_FALSE(panel->form()->wakeButton()->isEnabled());
    // A second Save while the first runs sends nothing more.
    panel->saveButton()->click();
    // Gives a wrong second request time to arrive; without the wait the count of 1 would prove
    // little.
    support::spinFor(30);
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("setMeasureSchedule")).size(), 1);
    instrument.http().releaseHeld();
    settle();
    EXPECT_TRUE(panel->saveButton()->isEnabled());
    EXPECT_EQ(toast(), kSuccessful);
}

TEST_F(ScheduleActions, ClearAsksFirstAndJudgesTheReply)
{
    struct Row {
        const char* name;
        bool confirm;
        bool refuse;
        int calls;
        QString toast;
        bool formCleared;
    };
    const Row rows[] = {
        {"cancelled", false, false, 0, QString(), false},
        {"confirmed", true, false, 1, kSuccessful, true},
        {"refused", true, true, 1, kFailed, false},
    };
    // The rows share one fixture, so the plan, status, call records and toast are put back each
    // round. closeAll() and openLoaded() come after that, so the new panel loads the fresh plan.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        instrument.schedule = plan(7);
        instrument.scheduleStatus = status();
        instrument.clearRecords();
        dropToast();
        // The refusal carries plan 2, which must not reach the form: the interval has to stay 7.
        if (row.refuse)
            instrument.onRpc(QStringLiteral("clearMeasureSchedule"),
                             support::FakeResponse::json(Json{{"code", "500"},
                                                              {"msg", "locked"},
                                                              {"data", {{"schedule", plan(2)}, {"status", status()}}}}));
        closeAll();
        openLoaded();
        clickAndSettle(panel->clearLink());
        client::PopupWrap* dialog = clearDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), "Clear timed measurement?");
        (row.confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        settle();
        EXPECT_EQ(clearDialog(), nullptr);
        EXPECT_EQ(instrument.rpcCalls(QStringLiteral("clearMeasureSchedule")).size(), row.calls);
        EXPECT_EQ(toast(), row.toast);
        // The fake's clear empties the plan: defaults, enabled as read (true).
        EXPECT_EQ(shownInterval(), row.formCleared ? 5 : 7);
        // After a confirmed clear the plan no longer counts as configured and the interval falls
        // to 5. Cancelled and refused rounds keep both as loaded.
        EXPECT_EQ(panel->status()->configured, !row.formCleared);
        if (row.refuse) {
            EXPECT_TRUE(logs.contains(QStringLiteral("清除定时测量失败: code=500, msg=locked")));
        }
    }
}

TEST_F(ScheduleActions, StopStopsEveryCameraJoinedThenReloads)
{
    struct Row {
        const char* model;
        bool camera1Refuses;
        QList<int> cameras;
        QString toast;
    };
    const Row rows[] = {
        {"T8L", false, {0, 1}, kSuccessful},
        {"T8L", true, {0, 1}, kFailed},
        {"XYZ", false, {0}, kSuccessful},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.model) + (row.camera1Refuses ? " refusing" : ""));
        instrument.scheduleStatus = status({{"measuring", true}});
        instrument.clearRecords();
        dropToast();
        // Camera 1 refuses 40 ms late while camera 0 answers at once, so the panel has to wait for
        // both before it judges: one refusal is enough for failed.
        instrument.onRpc(QStringLiteral("wyStopMeasure"), [this, &row](const support::RpcCall& call) {
            if (row.camera1Refuses && call.params["cameraId"] == 1)
                return support::FakeInstrument::refusal(500, "camera busy").delayed(40);
            // One accepted stop ends the measuring state in the fake, so the reload finds planned
            // even in the round where camera 1 refuses.
            instrument.scheduleStatus["measuring"] = false;
            return instrument.ok();
        });
        closeAll();
        openLoaded(QString::fromLatin1(row.model));
        ASSERT_EQ(panel->phase(), client::SchedulePhase::measuring);
        EXPECT_TRUE(panel->saveButton()->isHidden());
        EXPECT_TRUE(panel->clearLink()->isHidden());
        clickAndSettle(panel->stopButton());
        QList<int> stopped;
        for (const auto& call : instrument.rpcCalls(QStringLiteral("wyStopMeasure")))
            stopped << call.params["cameraId"].get<int>();
        // Comparing lists also fixes the order and rules out a repeated call: 0 then 1 for T8L,
        // only 0 for XYZ.
        EXPECT_EQ(stopped, row.cameras);
        EXPECT_EQ(toast(), row.toast);
        // The reload after the stop, failed or not.
        EXPECT_EQ(instrument.rpcCalls(QStringLiteral("getMeasureSchedule")).size(), 2);
        EXPECT_EQ(panel->phase(), client::SchedulePhase::planned);
        EXPECT_FALSE(panel->stopButton()->isVisibleTo(panel));
        if (row.camera1Refuses) {
            EXPECT_TRUE(logs.contains(QStringLiteral("停止测量失败: cameraId=1, message=camera busy"))) << logs.joined().toStdString();
        }
    }
}

TEST_F(ScheduleActions, WakeShowsWhatTheInstrumentAnswered)
{
    struct Row {
        const char* name;
        support::FakeResponse reply;
        QString toast;
    };
    // An RPC that went through can still mean failed: the inner success flag decides. The flat
    // refusal has that flag at the top level, without the usual envelope.
    const Row rows[] = {
        {"woke", instrument.ok({{"success", true}}), kSuccessful},
        {"refused", instrument.ok({{"success", false}}), kFailed},
        {"flat refusal", support::FakeResponse::json(Json{{"success", false}}), kFailed},
        {"unreachable", support::FakeResponse::drop(), kFailed},
    };
    // Low power is on in the loaded plan. The panel opens once and takes all four answers, so a
    // single getMeasureSchedule at the end proves that no wake reloads.
    Json sleeping = plan(7);
    sleeping["sleep"]["enabled"] = true;
    instrument.schedule = sleeping;
    openLoaded();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dropToast();
        instrument.onRpc(QStringLiteral("wake"), row.reply);
        clickAndSettle(panel->form()->wakeButton());
        EXPECT_EQ(toast(), row.toast);
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("唤醒设备失败: ")));
    // Nothing is reloaded.
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("getMeasureSchedule")).size(), 1);
}

TEST_F(ScheduleActions, StripShowsPauseResumeAndClockWarnings)
{
    // A pause and an untrusted clock hold at the same time, so both warnings must appear, the
    // pause first. The unreadable date oops is shown as it came.
    instrument.scheduleStatus = status({{"manualPaused", true}, {"timeTrusted", false}, {"nextStartAt", "oops"}});
    openLoaded();
    EXPECT_EQ(panel->statusText(), "Timed measurement is paused");
    EXPECT_EQ(panel->nextStartText(), "Next start: oops");
    EXPECT_EQ(panel->warningTexts(),
              (QStringList{"Timed measurement is temporarily paused. It can continue at a later scheduled point or "
                           "after the configuration is submitted again.",
                           "System time is not synchronized. The device is using the fallback measurement strategy; "
                           "low power is temporarily inactive."}));
    // Resume is a Save.
    ASSERT_TRUE(panel->resumeLink()->isVisibleTo(panel));
    clickAndSettle(panel->resumeLink());
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("setMeasureSchedule")).size(), 1);
    EXPECT_EQ(toast(), kSuccessful);
}

TEST_F(ScheduleActions, EnableSwitchShowsThePlanBeforeSaving)
{
    instrument.schedule = plan(7, false);
    instrument.scheduleStatus = status({{"enabled", false}});
    openLoaded();
    EXPECT_EQ(panel->phase(), client::SchedulePhase::idle);
    // The phase follows the switch in the form at once; no Save has run and the fake still holds
    // the disabled plan.
    panel->form()->enableSwitch()->click();
    EXPECT_EQ(panel->phase(), client::SchedulePhase::planned);
    EXPECT_EQ(panel->statusText(), "Timed measurement plan is running");
}

TEST_F(ScheduleActions, AnswersAfterTheCloseChangeNothing)
{
    struct Row {
        const char* name;
        const char* method;
        std::function<QAbstractButton*(client::MeasurementSchedulePanel*)> button;
    };
    const Row rows[] = {
        {"save", "setMeasureSchedule", [](auto* p) { return p->saveButton(); }},
        {"wake", "wake", [](auto* p) { return p->form()->wakeButton(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        closeAll();
        dropToast();
        openLoaded();
        // Registered after openLoaded() and held, so the answer is still outstanding when the
        // panel closes.
        instrument.onRpc(QString::fromLatin1(row.method), instrument.ok({{"schedule", plan(7)}, {"status", status()}}).held());
        row.button(panel)->click();
        // Closing before the request is out would test nothing, so its arrival and the busy state
        // are both awaited.
        ASSERT_TRUE(support::waitUntil(
            [&] { return !instrument.rpcCalls(QString::fromLatin1(row.method)).isEmpty() && panel->isBusy(); }));
        support::spinFor(30);
        closeAll();
        // The panel object is gone, not just hidden. A callback that still used it would now touch
        // a deleted object.
        ASSERT_TRUE(panel.isNull());
        instrument.http().releaseHeld();
        // Time for the late answer to arrive and, if it were handled, to show a toast.
        support::spinFor(100);
        EXPECT_TRUE(toast().isEmpty());
    }
}

}  // namespace
}  // namespace schedulepaneltest
