/*
 * Provides wall time, elapsed time and one-shot timers on the Qt event loop, with sleeping and a
 * restartable Timer built on top. Both go through Clock::schedule, so they follow whichever Clock
 * they are given. Ids start at 1 because Timer uses 0 for "nothing pending".
 */
#include "client/common/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <map>

namespace client {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { _elapsed.start(); }

    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 elapsedMs() const override { return _elapsed.elapsed(); }

    TimerId schedule(qint64 delayMs, std::function<void()> callback) override
    {
        const TimerId id = _nextId++;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, cb = std::move(callback)] {
            // The entry goes first, so cancelling this id from inside cb finds nothing. The timer
            // is still emitting timeout here, hence deleteLater() and not delete.
            _timers.erase(id);
            timer->deleteLater();
            cb();
        });
        _timers.emplace(id, timer);
        // QTimer takes an int, so a delay of -5 becomes 0, and one beyond INT_MAX milliseconds,
        // about 24.8 days, fires at that limit.
        timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, INT_MAX)));
        return id;
    }

    void cancel(TimerId id) override
    {
        auto it = _timers.find(id);
        // Ids that have already fired or been cancelled are ignored.
        if (it == _timers.end())
            return;
        it->second->stop();
        it->second->deleteLater();
        _timers.erase(it);
    }

private:
    QElapsedTimer _elapsed;
    TimerId _nextId = 1;
    std::map<TimerId, QTimer*> _timers;
};

struct SleepAwaiter {
    Clock& clock;
    qint64 delayMs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The timer id is dropped, so a sleep cannot be cut short through cancel().
        clock.schedule(delayMs, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

QCoro::Task<> Clock::sleep(qint64 delayMs)
{
    co_await SleepAwaiter{*this, delayMs};
}

void Timer::start(qint64 intervalMs, std::function<void()> callback, bool repeat)
{
    // Cancels any pending shot first, so one Timer never has two running.
    stop();
    _intervalMs = intervalMs;
    _repeat = repeat;
    _callback = std::move(callback);
    _arm();
}

void Timer::stop()
{
    if (_id != 0)
        _clock->cancel(_id);
    _id = 0;
}

void Timer::_arm()
{
    _id = _clock->schedule(_intervalMs, [this] {
        _id = 0;
        // Re-arms before the callback runs, so that a stop() inside the callback cancels the next
        // round.
        if (_repeat)
            _arm();
        auto callback = _callback;  // the callback may restart or stop this timer
        callback();
    });
}

}  // namespace client
