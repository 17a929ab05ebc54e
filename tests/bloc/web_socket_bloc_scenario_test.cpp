// The heartbeat over time: what the instrument at the saved address, the cloud
// relay and the network do at each tick, and which way the holder then reaches the
// instrument with which phase. Then ten simulated minutes of both sides flapping.

#include "web_socket_bloc_fixture.h"

#include <random>

namespace {

using namespace heartbeat_test;
using app::NetConnect;

const auto kDevice = WebsocketConnectStatus::device;
const auto kPlatform = WebsocketConnectStatus::platform;
const auto kNone = WebsocketConnectStatus::disconnected;

// With keep nothing is reported to the monitor, which differs from reporting the same network a
// second time.
enum class Net { keep, wifi, ethernet };

// One row of a scenario: local, relay and net are what the test sets, status and phase are what it
// expects afterwards. Rows are filled by position, so a row that sets beat to false has to spell
// out net as well, if need be as Net::keep.
struct Step {
    Local local;
    Relay relay;
    WebsocketConnectStatus status;
    WebSocketPhase phase;
    Net net = Net::keep;
    bool beat = true;  // false: look right after the change, before the next tick
};

struct Scenario {
    const char* name;
    bool loggedIn;
    // Goes to saveRow. With false the saved row has no cloud id, so a check that turns to the
    // cloud must first look the id up by name.
    bool savedCloudId;
    // The first step is the check the holder runs when it is made.
    std::vector<Step> steps;
};

class Heartbeat : public HeartbeatFixture, public testing::WithParamInterface<Scenario> {
protected:
    // The peers change before the network is reported, because a report can drop the connection at
    // once and rows without a beat read the result straight after this call.
    void apply(const Step& step)
    {
        setLocal(step.local);
        relay = step.relay;
        if (step.net == Net::wifi)
            services.monitor.report({NetConnect::wifi});
        else if (step.net == Net::ethernet)
            services.monitor.report({NetConnect::ethernet});
    }
};

TEST_P(Heartbeat, ReachesTheInstrumentByTheExpectedWay)
{
    const Scenario& scenario = GetParam();
    // The row and the login must be in place before open(), since the first check runs as soon as
    // the holder is made and depends on both.
    saveRow(scenario.savedCloudId);
    if (scenario.loggedIn)
        logIn();
    // The steps of a scenario share one holder, so what it remembers, such as a failed cloud
    // check, carries over from step to step.
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        apply(step);
        // Step 0 goes through open() whatever its beat flag says; the flag counts from step 1 on.
        if (i == 0)
            open();
        else if (step.beat)
            beat();
        // Names are compared instead of enum values so that a failure prints readable text.
        EXPECT_EQ(websocketConnectStatusName(status()), websocketConnectStatusName(step.status));
        EXPECT_EQ(webSocketPhaseName(phase()), webSocketPhaseName(step.phase));
        expectClientFollowsTheConnection();
    }
}

constexpr auto up = Local::up;
constexpr auto other = Local::other;
// Unlike down, mute leaves the live stream standing: a step from up to mute is still on the device
// after a tick, while a step from up to down shows the error phase before any tick.
constexpr auto mute = Local::mute;
constexpr auto down = Local::down;
constexpr auto rUp = Relay::up;
constexpr auto rDown = Relay::down;
constexpr auto connected = WebSocketPhase::connected;
constexpr auto disconnected = WebSocketPhase::disconnected;

// Two rules need several rows to show. One failed cloud check is tolerated: with the relay down,
// the first tick stays on kPlatform even though the instrument is back, and the second moves to
// kDevice. A good check in between resets this, so failed, good, failed is still kPlatform. The
// first network report is just the value later ones are compared with: wifi drops nothing, the
// ethernet after it drops the connection at once, and the next tick connects again.
INSTANTIATE_TEST_SUITE_P(
    Table, Heartbeat,
    testing::Values(
        Scenario{"localAddressPreferred", true, true,
                 {{up, rUp, kDevice, connected}, {up, rUp, kDevice, connected}}},
        Scenario{"anotherInstrumentThereGoesToTheCloud", true, true,
                 {{other, rUp, kPlatform, connected}, {other, rUp, kPlatform, connected}}},
        Scenario{"anotherInstrumentWhileLocalSwitchesToTheCloud", true, true,
                 {{up, rUp, kDevice, connected}, {other, rUp, kPlatform, connected}}},
        Scenario{"anotherInstrumentLoggedOutLeavesNothing", false, true,
                 {{up, rUp, kDevice, connected}, {other, rUp, kNone, disconnected}, {other, rUp, kNone, disconnected}}},
        Scenario{"localFailureUsesTheCloud", true, true, {{down, rUp, kPlatform, connected}}},
        Scenario{"aFailedLocalCallKeepsTheLiveStream", true, true,
                 {{up, rUp, kDevice, connected}, {mute, rUp, kDevice, connected}, {up, rUp, kDevice, connected}}},
        Scenario{"instrumentGoneShowsTheSocketErrorThenMovesToTheCloud", true, true,
                 {{up, rUp, kDevice, connected}, {down, rUp, kNone, WebSocketPhase::error, Net::keep, false},
                  {down, rUp, kPlatform, connected}}},
        Scenario{"oneFailedCloudCheckIsKept", true, true,
                 {{down, rUp, kPlatform, connected}, {up, rDown, kPlatform, connected}}},
        Scenario{"secondFailedCloudCheckReturnsToTheLocalAddress", true, true,
                 {{down, rUp, kPlatform, connected}, {up, rDown, kPlatform, connected}, {up, rDown, kDevice, connected}}},
        Scenario{"secondFailedCloudCheckWithNoLocalLeavesNothingThenStartsOver", true, true,
                 {{down, rUp, kPlatform, connected},
                  {down, rDown, kPlatform, connected},
                  {down, rDown, kNone, disconnected},
                  {down, rUp, kPlatform, connected}}},
        Scenario{"aGoodCloudCheckResetsTheCount", true, true,
                 {{down, rUp, kPlatform, connected},
                  {up, rDown, kPlatform, connected},
                  {up, rUp, kPlatform, connected},
                  {up, rDown, kPlatform, connected}}},
        Scenario{"cloudIdLookedUpByName", true, false,
                 {{down, rUp, kPlatform, connected}, {down, rUp, kPlatform, connected}}},
        Scenario{"loggedOutAndUnreachableStaysAsItWas", false, true,
                 {{down, rUp, kNone, disconnected}, {down, rUp, kNone, disconnected}}},
        Scenario{"firstConnectivityReportDropsNothing", true, true,
                 {{up, rUp, kDevice, connected}, {up, rUp, kDevice, connected, Net::wifi, false}}},
        Scenario{"wifiChangeDropsTheConnectionAtOnce", true, true,
                 {{up, rUp, kDevice, connected},
                  {up, rUp, kDevice, connected, Net::wifi, false},
                  {up, rUp, kNone, disconnected, Net::ethernet, false},
                  {up, rUp, kDevice, connected}}},
        Scenario{"wifiChangeDropsTheCloudToo", true, true,
                 {{down, rUp, kPlatform, connected},
                  {down, rUp, kPlatform, connected, Net::ethernet, false},
                  {down, rUp, kNone, disconnected, Net::wifi, false},
                  {down, rUp, kPlatform, connected}}}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Ten minutes of ticks with both sides coming and going and Wi-Fi switching now and
// then; every tick keeps the RPC client on the live connection's way, and the end
// state, once both sides are back, is the local stream with nothing else left open.
TEST_F(HeartbeatFixture, TenMinutesOfFlappingEndsOnTheLocalStreamWithNothingLeaked)
{
    // No cloud id is saved, so the lookup by name has to work amid the flapping too.
    saveRow(false);
    logIn();
    open();
    // The fixed seed makes each run the same. Adding, removing or reordering a draw below shifts
    // the later ones and gives a different run.
    std::mt19937 random(7);
    const Local locals[] = {Local::up, Local::down, Local::other, Local::mute};
    // Ten minutes in milliseconds divided by the heartbeat interval; integer division drops an
    // incomplete last interval.
    const qint64 ticks = 10 * 60 * 1000 / client::WebSocketBloc::kHeartbeatIntervalMs;
    bool wifi = true;
    for (qint64 tick = 0; tick < ticks; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        // The pick may repeat the current behaviour, so a real change comes in about 3 of 16
        // ticks, not in 1 of 4.
        if (random() % 4 == 0)
            setLocal(locals[random() % 4]);
        if (random() % 3 == 0)
            relay = random() % 2 ? Relay::up : Relay::down;
        // The flag is flipped before it is reported, so the first report is ethernet. A drop
        // caused here is followed by the beat of the same tick, which may connect again.
        if (random() % 25 == 0) {
            wifi = !wifi;
            services.monitor.report({wifi ? NetConnect::wifi : NetConnect::ethernet});
        }
        beat();
        expectClientFollowsTheConnection();
        // More than one live cloud stream would mean that an old one was kept when the holder
        // moved on.
        ASSERT_LE(telemetry.live(), 1);
        // A failed EXPECT does not leave the loop, so this stops at the first bad tick instead of
        // repeating the failure for the rest.
        if (HasFailure())
            break;
    }
    // Both back; the cloud is left only after two failed checks in a row.
    setLocal(Local::up);
    // With the relay down, a holder that ended on the cloud is forced back: the first beat may be
    // the tolerated failure, the second then returns to the instrument. A holder already on the
    // local stream just stays there.
    relay = Relay::down;
    beat();
    beat();
    relay = Relay::up;
    // The relay answers again, and this beat shows that its return does not pull the holder off
    // the local stream.
    beat();
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
    EXPECT_EQ(phase(), WebSocketPhase::connected);
    EXPECT_EQ(telemetry.live(), 0);
    // The instrument counts clients at its own end of a real connection and may notice later than
    // the holder, hence the wait. A count of one rules out older streams left open.
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));

    bloc->close();
    EXPECT_TRUE(api().baseUrl().isEmpty());
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));
    EXPECT_EQ(telemetry.live(), 0);
}

}  // namespace
