/*
 * Checks when the start-up controller changes state, using a repository that loads for a set time
 * and then returns or throws. The fake clock is the only source of time: a test calls startApp(),
 * advances the clock far enough for the task to finish, and only then awaits it.
 */
#include "support/await.h"
#include "support/fake_clock.h"
#include "ui/starter/startup_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using shell::StartupController;
using shell::StartupState;

class TimedRepo final : public shell::StartRepo {
public:
    TimedRepo(client::Clock& clock, qint64 loadMs, bool fails) : _clock(clock), _loadMs(loadMs), _fails(fails) {}

    QCoro::Task<app::AppConfig> initApp() override
    {
        // Sleeps before failing too, so a failure also arrives at loadMs.
        co_await _clock.sleep(_loadMs);
        if (_fails)
            throw std::runtime_error("preference store unavailable");
        co_return app::AppConfig::initial();
    }

private:
    client::Clock& _clock;
    qint64 _loadMs;
    bool _fails;
};

struct Published {
    StartupState state;
    qint64 atMs;
};

struct TimingRow {
    qint64 loadMs;
    qint64 waitAfterLoadedMs;
};

void PrintTo(const TimingRow& row, std::ostream* os) { *os << row.loadMs << "ms"; }

class StartupTiming : public testing::TestWithParam<TimingRow> {};

TEST_P(StartupTiming, SplashLeavesAfterTheMinimumTime)
{
    support::FakeClock clock;
    const qint64 start = clock.nowMs();
    TimedRepo repo(clock, GetParam().loadMs, false);
    StartupController controller(repo, clock);
    std::vector<Published> seen;
    // Connected before startApp(), so that the pending state is recorded as well.
    QObject::connect(&controller, &StartupController::stateChanged,
                     [&](const StartupState& s) { seen.push_back({s, clock.nowMs() - start}); });
    auto running = controller.startApp();
    // Stops one millisecond short: pending and loaded have been published, success has not.
    clock.advance(GetParam().loadMs + GetParam().waitAfterLoadedMs - 1);
    ASSERT_EQ(seen.size(), 2u);
    clock.advance(1);
    support::await(std::move(running));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<shell::StartupPending>(seen[0].state));
    const auto& loaded = std::get<shell::StartupLoaded>(seen[1].state);
    EXPECT_EQ(loaded.cost, GetParam().loadMs);
    EXPECT_TRUE(std::holds_alternative<shell::StartupSucceeded>(seen[2].state));
    EXPECT_EQ(seen[2].atMs - seen[1].atMs, GetParam().waitAfterLoadedMs);
}

// Loads under 600 ms wait for the rest of that time, so 200 leaves 400 and 599 leaves 1. From 600
// on the wait is a fixed 50 ms.
INSTANTIATE_TEST_SUITE_P(Loads, StartupTiming,
                         testing::Values(TimingRow{200, 400}, TimingRow{599, 1}, TimingRow{600, 50},
                                         TimingRow{900, 50}));

TEST(StartupController, AFailingLoadFailsAtOnceWithoutTheMinimumTime)
{
    support::FakeClock clock;
    TimedRepo repo(clock, 100, true);
    StartupController controller(repo, clock);
    auto running = controller.startApp();
    // Exactly the load time; a failure held back until 600 ms would leave the task unfinished
    // here.
    clock.advance(100);
    support::await(std::move(running));
    const auto* failed = std::get_if<shell::StartupFailed>(&controller.state());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error, QStringLiteral("preference store unavailable"));
    // Well past the minimum time, no late success may replace the failure and no timer may be
    // left.
    clock.advance(1000);
    EXPECT_TRUE(std::holds_alternative<shell::StartupFailed>(controller.state()));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
