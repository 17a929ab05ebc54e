// The home screen's life: the connection set made from the saved row, the loading
// view, the first requests, the closing order, the clock check and the phase
// messages.

#include "home_fixture.h"

#include "ui/components/loading_page.h"

#include <QStackedWidget>
#include <QTabBar>

namespace hometest {
namespace {

using client::WebSocketPhase;

// Opens an instrument's home screen against a fake instrument on loopback and checks what its
// stages leave behind: connection state, RPC counts, toasts, log lines and the order of closing. A
// test first stores a row or settings and scripts the fake's answers, then opens the page and
// waits for the tabs, since the connection set is read through the page after that. The services'
// clock is stepped by hand while replies arrive through the event loop, so most steps pair an
// advance with a wait or a short spin.
class HomeScreen : public HomeFixture {};

TEST_F(HomeScreen, OpensOnTheSavedAddressAndThenAsksTheInstrument)
{
    saveRow();
    open();
    // ready() polls for this same app bar to appear, so the loading view can only be seen before
    // that wait.
    EXPECT_EQ(page->appBar(), nullptr) << "the loading view comes first";
    ASSERT_TRUE(ready());
    EXPECT_EQ(set().connection()->ipAddress(), QStringLiteral("127.0.0.1"));
    // saveRow() without arguments stores the fake's own port, so a match means the address came
    // from the row.
    EXPECT_EQ(set().connection()->port(), instrument.port());
    EXPECT_EQ(page->tabBar()->count(), 2);
    EXPECT_EQ(page->tabBar()->tabText(0), QStringLiteral("Overview"));
    EXPECT_EQ(page->tabBar()->tabText(1), QStringLiteral("Settings"));
    // The targets and attributes are asked for once the first check has found the
    // instrument at its address.
    ASSERT_TRUE(support::waitUntil([&] { return calls("getTargets") == 1; }));
    EXPECT_TRUE(linked());
    ASSERT_TRUE(support::waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }));
    // The fixture's constructor puts this model into the fake's client attributes, so it got here
    // through an answered request.
    EXPECT_EQ(set().device()->state().deviceAttribute->model, QStringLiteral("M7"));
}

// A first opening: nothing cached, so what the list shows is what the instrument
// answered to the screen's own request.
TEST_F(HomeScreen, TheFirstOpeningShowsTheInstrumentsTargets)
{
    // Set before opening, because the page sends its request by itself once the first check
    // succeeds.
    instrument.targets = client::Json::array({client::Target::create(QStringLiteral("North"),
                                                                     client::DisplayRect{10, 10, 60, 60},
                                                                     QStringLiteral("T1"))
                                                  .convertToJson()});
    saveRow();
    open();
    ASSERT_TRUE(ready());
    // Read before the next wait, so the single target found afterwards is known to come from the
    // answer and not from stored data.
    EXPECT_TRUE(set().targets()->state().targets.isEmpty()) << "nothing cached";
    ASSERT_TRUE(support::waitUntil([&] { return set().targets()->state().targets.size() == 1; }));
    EXPECT_EQ(set().targets()->state().targets.first()->targetId, QStringLiteral("T1"));
    EXPECT_EQ(calls("getTargets"), 1);
    // Collects the log lines that report a failed target load, so that a failure prints them in
    // full.
    const auto failed = logs.texts().filter(QStringLiteral("加载标靶失败"));
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

// Unreachable at first: nothing is asked until a check finds a way; then once.
TEST_F(HomeScreen, AnInstrumentFoundLaterIsAskedAtTheFirstConnection)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    // Both conditions are needed: the count alone can be met in the middle of a check, and
    // isChecking() alone is also false before the first one starts.
    ASSERT_TRUE(support::waitUntil([&] { return calls("getAttribute") >= 1 && !set().connection()->isChecking(); }));
    EXPECT_EQ(calls("getTargets"), 0) << "asked with no way to the instrument";

    // These handlers replace the drops set by unreachable(). They read the fake's fields when
    // called, not when installed.
    instrument.onRpc(QStringLiteral("getAttribute"), [this](const support::RpcCall&) {
        return instrument.ok({{"client", instrument.clientAttributes}, {"shared", instrument.sharedAttributes}});
    });
    instrument.onRpc(QStringLiteral("getTargets"), [this](const support::RpcCall&) {
        return instrument.ok({{"targets", instrument.targets}});
    });
    // One heartbeat interval brings on the next check, the first that can succeed.
    services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
    ASSERT_TRUE(support::waitUntil([&] { return calls("getTargets") == 1; }));
    // Two more successful heartbeats and a spin give a repeated request time to show up in the
    // count.
    services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs * 2);
    support::spinFor(100);
    EXPECT_EQ(calls("getTargets"), 1) << "asked once per page";
}

TEST_F(HomeScreen, WithoutSavedRowUsesTheHotspotAddressOfTheSettings)
{
    // The current settings are read and only the host and port changed, so the remaining values
    // stay as they were. With no row saved, these two are what the page must fall back on.
    client::NetworkSettings values = services->network().get();
    values.hotspotHost = QStringLiteral("127.0.0.1");
    values.hotspotPort = instrument.port();
    services->network().set(values);
    open();
    ASSERT_TRUE(ready());
    EXPECT_EQ(set().connection()->ipAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(set().connection()->port(), instrument.port());
}

TEST_F(HomeScreen, ClosedWhileTheRowIsReadCreatesNothingAndSendsNothing)
{
    saveRow();
    open();
    // Deleted before the test waits on anything, while the row is still being read. The QPointer
    // becomes null, so the fixture's destructor deletes nothing a second time.
    delete page.data();
    // Leaves time for the pending read to end, so that any late use of the deleted page would
    // surface here.
    support::spinFor(300);
    EXPECT_TRUE(instrument.rpcCalls().isEmpty());
    EXPECT_EQ(closing, QStringList{QStringLiteral("syncStop")}) << "no holder was made; a sync is still stopped";
}

TEST_F(HomeScreen, ClosesServicesHoldersSyncAndDatabasesInOrder)
{
    saveRow();
    open();
    ASSERT_TRUE(ready());
    // The base URL must be set before closing, or the check that it ends up empty would prove
    // nothing.
    ASSERT_TRUE(linked());
    // Holders and the sync stop append to the same list, which is what makes their relative order
    // comparable. The names are string literals, so the captured pointers outlive the connections.
    const auto note = [this](client::BlocBase* holder, const char* name) {
        QObject::connect(holder, &client::BlocBase::closed, [this, name] { closing << QString::fromLatin1(name); });
    };
    note(set().connection(), "WebSocketBloc");
    note(set().chart(), "MeasurementChartBloc");
    note(set().targets(), "TargetBloc");
    note(set().device(), "WyDeviceBloc");
    closePage();
    EXPECT_EQ(closing, (QStringList{"WebSocketBloc", "MeasurementChartBloc", "TargetBloc", "WyDeviceBloc", "syncStop"}));
    EXPECT_TRUE(api().baseUrl().isEmpty()) << "the closed connection holder takes the local address away";
}

TEST_F(HomeScreen, ClearsTheInstrumentHoldersErrorText)
{
    saveRow();
    open();
    ASSERT_TRUE(ready());
    set().device()->add(client::ErrorOccurred{QStringLiteral("boom")});
    EXPECT_TRUE(support::waitUntil([&] { return !set().device()->state().errorMessage.has_value(); }));
    EXPECT_TRUE(toast().isEmpty());
}

// driftMs is added to the services' clock, so a positive value puts the instrument ahead. The test
// branches on whether warnings is zero; the three rounds themselves are written into its loop.
struct DriftCase {
    const char* name;
    qint64 driftMs;
    int warnings;
};

class ClockDrift : public HomeFixture, public testing::WithParamInterface<DriftCase> {};

// The check waits for the set, then asks at the next 2 s step; a drifted answer is
// warned about and asked again 30 s later, at most three times.
TEST_P(ClockDrift, WarnsAtMostThreeTimesThirtySecondsApart)
{
    saveRow();
    instrument.onRpc(QStringLiteral("getSysTime"), [this](const support::RpcCall&) {
        client::Json time = instrument.deviceTime;
        // Computed at each call, so the drift stays the same however far the test has moved the
        // clock.
        time["timestampMillis"] = services.clock.nowMs() + GetParam().driftMs;
        return instrument.ok(time);
    });
    open();
    ASSERT_TRUE(ready());
    ASSERT_TRUE(linked());
    // The client logs each answer before the check reads it.
    const auto answered = [this](int n) {
        return support::waitUntil([&] { return logs.texts().filter(QStringLiteral("getSysTime: ")).size() >= n; });
    };
    services.clock.advance(client::DeviceOverview::kInitializedPollMs);
    ASSERT_TRUE(answered(1));
    // The log line comes before the check reads the answer, so the events still queued must run
    // before the toast is examined.
    support::processEvents();
    EXPECT_EQ(calls("getSysTime"), 1);
    const QString warning = QStringLiteral("Device clock drift is too large. Please sync time in settings.");
    if (GetParam().warnings == 0) {
        EXPECT_NE(toast(), warning);
        services.clock.advance(client::DeviceOverview::kClockCheckRetryMs * 2);
        support::spinFor(100);
        EXPECT_EQ(calls("getSysTime"), 1) << "a good clock is not asked again";
        return;
    }
    EXPECT_EQ(toast(), warning);
    // With a 30 s retry, round 2 advances 29 s and still counts one call, then 1 s more and counts
    // two. Round 3 repeats this from two to three.
    for (int asked = 2; asked <= 3; ++asked) {
        services.clock.advance(client::DeviceOverview::kClockCheckRetryMs - 1000);
        support::spinFor(50);
        EXPECT_EQ(calls("getSysTime"), asked - 1) << "not before 30 s";
        services.clock.advance(1000);
        ASSERT_TRUE(answered(asked));
        support::processEvents();
        EXPECT_EQ(calls("getSysTime"), asked);
        EXPECT_EQ(toast(), warning);
    }
    services.clock.advance(client::DeviceOverview::kClockCheckRetryMs * 3);
    support::spinFor(100);
    EXPECT_EQ(calls("getSysTime"), 3) << "no more checks after the third warning";
}

// The limit itself is accepted in both directions: 120000 ms gives no warning, 120001 ms does. The
// last case is an hour behind.
INSTANTIATE_TEST_SUITE_P(Drifts, ClockDrift,
                         testing::Values(DriftCase{"exactlyAhead", 120000, 0}, DriftCase{"exactlyBehind", -120000, 0},
                                         DriftCase{"justOver", 120001, 3}, DriftCase{"farBehind", -3600000, 3}),
                         [](const testing::TestParamInfo<DriftCase>& info) { return std::string(info.param.name); });

TEST_F(HomeScreen, AnUnansweredClockCheckIsRetriedSilently)
{
    saveRow();
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::drop());
    open();
    ASSERT_TRUE(ready());
    ASSERT_TRUE(linked());
    services.clock.advance(client::DeviceOverview::kInitializedPollMs);
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("检查设备时间失败: ")); }));
    EXPECT_TRUE(toast().isEmpty());
    // Kept as a baseline instead of being compared with one, so a dropped request that is sent
    // more than once does not upset the test.
    const int asked = calls("getSysTime");
    EXPECT_GE(asked, 1);
    services.clock.advance(client::DeviceOverview::kClockCheckRetryMs);
    ASSERT_TRUE(support::waitUntil([&] { return calls("getSysTime") > asked; }));
}

// The phases are set on the connection holder directly; the instrument stays out of
// reach so the heartbeat changes none of them.
TEST_F(HomeScreen, PhaseMessagesOnlyAfterTheFirstFiveSeconds)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    client::WebSocketBloc& connection = *set().connection();
    // Sent before the clock is advanced, so it falls inside the quiet period and must leave no
    // toast.
    connection.add(client::WebSocketPhaseChanged{WebSocketPhase::error, QStringLiteral("early")});
    support::processEvents();
    EXPECT_TRUE(toast().isEmpty()) << "within the first 5000 ms";

    struct Step {
        WebSocketPhase phase;
        std::optional<QString> error;
        const char* message;  // "" for none
    };
    // A loss of a connection that was there is told once, however it goes on, and its
    // end as a return; failing before the first connection is no loss.
    const Step steps[] = {
        {WebSocketPhase::connecting, std::nullopt, ""},
        {WebSocketPhase::disconnected, std::nullopt, ""},
        {WebSocketPhase::connected, std::nullopt, "Connected to device"},
        {WebSocketPhase::error, QStringLiteral("a"), "Connection to the device lost"},
        {WebSocketPhase::error, QStringLiteral("b"), ""},
        {WebSocketPhase::disconnected, std::nullopt, ""},
        {WebSocketPhase::connecting, std::nullopt, ""},
        {WebSocketPhase::connected, std::nullopt, "Reconnected to the device"},
        {WebSocketPhase::disconnected, std::nullopt, "Connection to the device lost"},
    };
    // A single advance ends the quiet period for the whole table. The steps share one connection
    // holder and depend on their order: the same connected phase reads "Connected to device" the
    // first time and "Reconnected to the device" after a loss.
    services.clock.advance(client::DeviceOverview::kPhaseMessagesAfterMs);
    for (const Step& step : steps) {
        // Clears the previous message, so an empty expectation really means that this step said
        // nothing.
        dismissToast();
        ASSERT_TRUE(toast().isEmpty());
        connection.add(client::WebSocketPhaseChanged{step.phase, step.error});
        support::processEvents();
        EXPECT_EQ(toast(), QString::fromLatin1(step.message)) << client::webSocketPhaseName(step.phase).toStdString();
    }
}

TEST_F(HomeScreen, UnreachableInstrumentStillShowsTheTabsAndFailsQuietly)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    // This line logs that no way to connect was found, so the empty base URL below is read after a
    // failed check and not before one.
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("无可用连接方式")); }));
    EXPECT_TRUE(api().baseUrl().isEmpty());
    EXPECT_EQ(page->tabViews()->count(), 2);
    EXPECT_TRUE(toast().isEmpty());
}

}  // namespace
}  // namespace hometest
