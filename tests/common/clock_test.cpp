/*
 * Drives timers and coroutines through a clock whose time moves only when a test advances it, so
 * waits of seconds or minutes finish at once. Timers, sleeps and tasks hold on to that clock, so
 * each test declares it before them and checks what ran after each advance. Later tests add an
 * owner object, whose destruction ends the waits and callbacks bound to it. One test uses the real
 * system clock and needs the Qt event loop. Failures of launched tasks are checked through a log
 * capture set up before the launch.
 */
#include "base/async.h"
#include "base/clock.h"
#include "base/user_text.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using client::Timer;
using support::FakeClock;

TEST(FakeClockTimers, FireInTimeOrderWithNowAtTheirDueTime)
{
    FakeClock clock;
    const qint64 start = clock.nowMs();
    std::vector<std::pair<int, qint64>> fired;
    clock.schedule(300, [&] { fired.emplace_back(3, clock.nowMs() - start); });
    clock.schedule(100, [&] { fired.emplace_back(1, clock.nowMs() - start); });
    const auto cancelled = clock.schedule(200, [&] { fired.emplace_back(2, 0); });
    clock.cancel(cancelled);
    // 250 is past the timer at 100 and the cancelled one at 200, but short of 300, so one entry is
    // due. The next 50 end exactly on 300, and a timer due at the very end of an advance must
    // still run in it.
    clock.advance(250);
    ASSERT_EQ(fired.size(), 1u);
    clock.advance(50);
    ASSERT_EQ(fired.size(), 2u);
    // The first entry is 100 and not 250: while a callback runs, the clock stands at that timer's
    // due time, not at the end of the advance.
    EXPECT_EQ(fired[0], std::make_pair(1, qint64{100}));
    EXPECT_EQ(fired[1], std::make_pair(3, qint64{300}));
    EXPECT_EQ(clock.elapsedMs(), 300);
}

TEST(FakeClockTimers, RepeatingTimerRunsMinutesWithoutSleeping)
{
    FakeClock clock;
    int ticks = 0;
    Timer heartbeat(clock);
    heartbeat.start(3000, [&] { ++ticks; }, true);
    // 600000 ms at one tick per 3000 ms gives 200 ticks, the last exactly at the end. One advance
    // must therefore run a repeating timer again and again, not once.
    clock.advance(10 * 60 * 1000);
    EXPECT_EQ(ticks, 200);
    heartbeat.stop();
    clock.advance(60'000);
    EXPECT_EQ(ticks, 200);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FakeClockTimers, TimerStoppedFromItsOwnCallbackAndOnDestruction)
{
    FakeClock clock;
    int ticks = 0;
    Timer t(clock);
    // The callback stops the timer that is running it. Ticks come at 10 and 20, the second one
    // stops it, and the other 80 ms of the advance add none.
    t.start(10, [&] {
        if (++ticks == 2)
            t.stop();
    }, true);
    clock.advance(100);
    EXPECT_EQ(ticks, 2);
    {
        // The timer leaves its scope before its 10 ms are up. Its destructor has to drop the
        // pending callback, so ticks stays at 2.
        Timer scoped(clock);
        scoped.start(10, [&] { ++ticks; }, false);
    }
    clock.advance(100);
    EXPECT_EQ(ticks, 2);
}

TEST(FakeClockTimers, SleepResumesWhenTimeIsAdvanced)
{
    FakeClock clock;
    bool woke = false;
    // The clock and the flag are parameters, not captures: the lambda is a temporary that dies at
    // the end of this statement, while the coroutine frame keeps its parameters until the sleep
    // ends.
    auto task = [](FakeClock& c, bool& flag) -> QCoro::Task<> {
        co_await c.sleep(5000);
        flag = true;
    }(clock, woke);
    clock.advance(4999);
    EXPECT_FALSE(woke);
    clock.advance(1);
    EXPECT_TRUE(woke);
}

TEST(SystemClock, SingleShotFiresOnTheEventLoop)
{
    bool fired = false;
    client::Clock::system().schedule(1, [&] { fired = true; });
    EXPECT_TRUE(support::waitUntil([&] { return fired; }));
}

QCoro::Task<> throwsAfterSuspension(FakeClock& clock)
{
    // The sleep puts the throw after a suspension, so it happens inside a later advance and not in
    // the call that made the task.
    co_await clock.sleep(10);
    throw std::runtime_error("instrument went away");
}

TEST(Launch, ExceptionIsLoggedNeverEscapes)
{
    support::LogCapture log;
    FakeClock clock;
    client::launch(throwsAfterSuspension(clock), QStringLiteral("load targets"));
    EXPECT_NO_THROW(clock.advance(10));
    EXPECT_TRUE(log.contains(QStringLiteral("load targets failed: instrument went away"))) << log.joined().toStdString();
}

TEST(Launch, ValueTaskAndImmediateThrow)
{
    support::LogCapture log;
    // The co_return after the throw is what makes this lambda a coroutine. Without it the
    // exception would leave the call itself and never be stored in a task.
    auto immediate = []() -> QCoro::Task<int> {
        throw std::logic_error("bad");
        co_return 1;
    };
    EXPECT_NO_THROW(client::launch(immediate(), QStringLiteral("click")));
    EXPECT_TRUE(log.contains(QStringLiteral("click failed: bad")));
}

// A member coroutine of an object that may die while it sleeps.
struct Sleeper : QObject {
    explicit Sleeper(client::Clock& clock) : clock(clock) {}
    QCoro::Task<int> wakeAndCount()
    {
        // Passing this ties the sleep to the object. If the object goes first, the wait ends with
        // Cancelled and the next line, which touches a member, is not reached.
        co_await clock.sleep(1000, this);
        co_return ++wakes;
    }
    client::Clock& clock;
    int wakes = 0;
};

TEST(OwnedWaits, EndWithCancelledWhenTheOwnerGoesFirst)
{
    FakeClock clock;
    auto sleeper = std::make_unique<Sleeper>(clock);
    bool cancelled = false;
    auto watch = [](QCoro::Task<int> task, bool& flag) -> QCoro::Task<> {
        try {
            // Awaiting rethrows the task's exception here, so a Cancelled raised inside the sleep
            // ends in the handler below.
            co_await std::move(task);
        } catch (const client::Cancelled&) {
            flag = true;
        }
    };
    auto running = watch(sleeper->wakeAndCount(), cancelled);
    int dropped = 0;
    clock.schedule(500, sleeper.get(), [&] { ++dropped; });
    // The flag is checked before the clock moves, so destroying the owner must end its sleep at
    // once. The callback due at 500 has the same owner and is dropped too.
    sleeper.reset();
    EXPECT_TRUE(cancelled);
    clock.advance(2000);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(OwnedWaits, OwnerThatStaysSeesTheWakeUp)
{
    FakeClock clock;
    Sleeper sleeper(clock);
    int fired = 0;
    clock.schedule(500, &sleeper, [&] { ++fired; });
    auto task = sleeper.wakeAndCount();
    clock.advance(1000);
    EXPECT_EQ(support::await(std::move(task)), 1);
    EXPECT_EQ(fired, 1);
}

TEST(Launch, OwnersContinuationRunsOnlyWhileItLives)
{
    support::LogCapture log;
    FakeClock clock;
    auto owner = std::make_unique<QObject>();
    auto value = [](FakeClock& c) -> QCoro::Task<int> {
        co_await c.sleep(10);
        co_return 7;
    };
    int seen = 0;
    client::launch(owner.get(), value(clock), QStringLiteral("read"), [&](int v) { seen = v; });
    clock.advance(10);
    EXPECT_EQ(seen, 7);

    // This callback would store -7. The owner is gone before the sleep ends, so the value is
    // discarded and seen keeps the 7 of the first run.
    client::launch(owner.get(), value(clock), QStringLiteral("read"), [&](int v) { seen = -v; });
    owner.reset();
    clock.advance(10);
    EXPECT_EQ(seen, 7);

    QObject alive;
    QString shown;
    // The task yields no value, so its success callback takes no argument. A failure goes both to
    // the error callback and to the log.
    client::launch(&alive, throwsAfterSuspension(clock), QStringLiteral("load targets"), [] {},
                   [&](const std::exception& e) { shown = client::userText(e); });
    clock.advance(10);
    EXPECT_EQ(shown, QStringLiteral("instrument went away"));
    EXPECT_TRUE(log.contains(QStringLiteral("load targets failed: instrument went away")));
}

TEST(Launch, CancelledEndsQuietly)
{
    support::LogCapture log;
    FakeClock clock;
    auto sleeper = std::make_unique<Sleeper>(clock);
    client::launch(sleeper->wakeAndCount(), QStringLiteral("sleep"));
    sleeper.reset();
    EXPECT_FALSE(log.contains(QStringLiteral("sleep failed")));
}

TEST(LifeGuardTest, SeesTheWatchedObjectGo)
{
    auto object = std::make_unique<QObject>();
    client::LifeGuard guard(object.get());
    EXPECT_TRUE(guard.alive());
    object.reset();
    EXPECT_FALSE(guard.alive());
}

}  // namespace
