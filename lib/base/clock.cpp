/*
 * Implements the real clock on Qt timers, and on top of any Clock the owner-bound callbacks, the
 * awaitable sleep and the restartable Timer. A sleep ends through whichever comes first, its timer
 * or its owner's destruction, and both meet in one finish function. Timer keeps at most one
 * scheduled callback and re-arms itself for each repeat.
 */
#include "base/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <memory>

namespace client {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { _elapsed.start(); }

    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 nowUs() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    qint64 elapsedMs() const override { return _elapsed.elapsed(); }

    using Clock::schedule;
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override
    {
        const TimerId id = _nextId++;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The entry is erased first, so a cancel(id) from inside the callback finds nothing.
        // deleteLater keeps the timer, and with it the callback it holds, alive until the callback
        // has returned.
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, cb = std::move(callback)] {
            _timers.erase(id);
            timer->deleteLater();
            cb();
        });
        _timers.emplace(id, timer);
        // QTimer takes an int: negative delays become 0, and anything above INT_MAX ms, about 24.8
        // days, is capped there.
        timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, INT_MAX)));
        return id;
    }

    void cancel(TimerId id) override
    {
        auto it = _timers.find(id);
        if (it == _timers.end())
            return;
        it->second->stop();
        it->second->deleteLater();
        _timers.erase(it);
    }

private:
    QElapsedTimer _elapsed;
    // Starts at 1 because Timer uses 0 for "nothing scheduled".
    TimerId _nextId = 1;
    std::map<TimerId, QTimer*> _timers;
};

// Resumes at the end of the delay, or at once with Cancelled when the owner goes.
struct SleepAwaiter {
    struct State {
        std::coroutine_handle<> handle;
        QMetaObject::Connection ownerGone;
        Clock::TimerId timer = 0;
        bool done = false;
        bool cancelled = false;
    };

    Clock& clock;
    qint64 delayMs;
    const QObject* owner;
    std::shared_ptr<State> state = std::make_shared<State>();

    static void finish(const std::shared_ptr<State>& s, bool cancelled)
    {
        // Resuming a coroutine twice is undefined, so the second of the two events must stop here.
        if (s->done)
            return;
        s->done = true;
        s->cancelled = cancelled;
        QObject::disconnect(s->ownerGone);
        s->handle.resume();
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        // The callbacks share the state, since resuming can destroy the coroutine frame and this
        // awaiter with it.
        auto s = state;
        if (owner) {
            Clock* c = &clock;
            // Connected before the timer exists; the lambda reads the id through the shared state,
            // which is filled in below.
            s->ownerGone = QObject::connect(owner, &QObject::destroyed, [s, c] {
                c->cancel(s->timer);
                finish(s, true);
            });
        }
        s->timer = clock.schedule(delayMs, [s] { finish(s, false); });
    }
    void await_resume() const
    {
        if (state->cancelled)
            throw Cancelled();
    }
};

}  // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock::TimerId Clock::schedule(qint64 delayMs, const QObject* owner, std::function<void()> callback)
{
    // The timer still runs its full time when the owner dies; the QPointer is then null and the
    // callback is skipped.
    return schedule(delayMs, [watched = QPointer<const QObject>(owner), cb = std::move(callback)] {
        if (watched)
            cb();
    });
}

QCoro::Task<> Clock::sleep(qint64 delayMs, const QObject* owner)
{
    // A named awaiter: GCC 12 mishandles a braced temporary inside co_await.
    SleepAwaiter wait{*this, delayMs, owner};
    co_await wait;
}

void Timer::start(qint64 intervalMs, std::function<void()> callback, bool repeat)
{
    // Drops a pending run first, so restarting never leaves two callbacks scheduled.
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
        // Re-arming comes before the callback, so a stop() inside it cancels the next run and the
        // interval does not grow by the callback's own duration.
        if (_repeat)
            _arm();
        // Running a local copy also means nothing here touches the timer afterwards, even if the
        // callback destroys it.
        auto callback = _callback;  // the callback may restart or stop this timer
        callback();
    });
}

}  // namespace client
