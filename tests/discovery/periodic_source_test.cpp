// The pass schedule every timed source shares: the first pass after 3 s, one every
// 8 s, ticks during a pass skipped, what escapes a pass logged, and the first
// delay that stopping does not cancel.

#include "services/device_discovery/periodic_source.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each pass waits `passMs` on the clock, then throws when `failWith` is set.
class ScriptedSource final : public client::PeriodicSource {
public:
    explicit ScriptedSource(client::Clock& clock) : PeriodicSource(clock, QStringLiteral("Scripted"), 3000, 8000, nullptr)
    {
    }

    QCoro::Task<> start() override
    {
        _schedulePasses();
        co_return;
    }
    QCoro::Task<> stop() override
    {
        _cancelTimer();
        co_return;
    }

    qint64 passMs = 0;
    QString failWith;
    QList<qint64> passStarts;

private:
    QCoro::Task<> _runDiscovery() override
    {
        passStarts << _clock.elapsedMs();
        if (passMs > 0)
            co_await _clock.sleep(passMs, this);
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
    }
};

class PeriodicSourceTest : public testing::Test {
protected:
    support::LogCapture logs;
    support::FakeClock clock;
    ScriptedSource source{clock};
};

TEST_F(PeriodicSourceTest, FirstPassAfterThreeSecondsThenEveryEight)
{
    support::await(source.start());
    clock.advance(2999);
    EXPECT_TRUE(source.passStarts.isEmpty());
    clock.advance(24'001);
    EXPECT_EQ(source.passStarts, (QList<qint64>{3000, 8000, 16000, 24000}));
}

TEST_F(PeriodicSourceTest, TicksDuringAPassDoNothing)
{
    source.passMs = 9000;
    support::await(source.start());
    clock.advance(3000);
    EXPECT_TRUE(source.isBusy());
    clock.advance(21'000);  // ticks at 8 s and 16 s fall inside passes
    EXPECT_EQ(source.passStarts, (QList<qint64>{3000, 16000}));
    EXPECT_TRUE(source.isBusy());
}

TEST_F(PeriodicSourceTest, WhatEscapesAPassIsLoggedAndTheNextTickTriesAgain)
{
    source.failWith = QStringLiteral("disk on fire");
    support::await(source.start());
    clock.advance(8000);
    EXPECT_EQ(source.passStarts.size(), 2);
    EXPECT_EQ(logs.texts().count(QStringLiteral("Scripted._runDiscovery: disk on fire")), 2);
    EXPECT_FALSE(source.isBusy());
}

TEST_F(PeriodicSourceTest, StoppingCancelsThePeriodButNotTheFirstDelay)
{
    support::await(source.start());
    clock.advance(1000);
    support::await(source.stop());
    clock.advance(30'000);
    EXPECT_EQ(source.passStarts, (QList<qint64>{3000}));
}

TEST_F(PeriodicSourceTest, APassOutlivingItsSourceEndsQuietly)
{
    auto* doomed = new ScriptedSource(clock);
    doomed->passMs = 5000;
    support::await(doomed->start());
    clock.advance(3000);
    EXPECT_TRUE(doomed->isBusy());
    delete doomed;
    clock.advance(10'000);
    EXPECT_TRUE(logs.texts().isEmpty()) << logs.joined().toStdString();
}

}  // namespace
