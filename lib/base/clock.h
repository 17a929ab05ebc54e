#pragma once

// Every timer and every reading of the time goes through a Clock, so tests can run
// minutes of heartbeat in milliseconds with a fake one.

#include <QDateTime>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace client {

// How a wait ends when its owner is destroyed first: the waiting coroutine unwinds
// without touching the owner. Launched tasks end quietly on it.
class Cancelled final : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "cancelled: its owner is gone"; }
};

class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    [[nodiscard]] virtual qint64 nowMs() const = 0;      // wall clock, ms since the epoch
    [[nodiscard]] virtual qint64 nowUs() const = 0;      // the same wall clock, in µs
    [[nodiscard]] virtual qint64 elapsedMs() const = 0;  // monotonic, for durations

    // Runs `callback` once on the UI thread after `delayMs`; cancel() before that
    // stops it. Ids are never reused.
    virtual TimerId schedule(qint64 delayMs, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    // As schedule(), but the callback is dropped when `owner` is destroyed first.
    TimerId schedule(qint64 delayMs, const QObject* owner, std::function<void()> callback);

    [[nodiscard]] QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // co_await clock.sleep(ms, this). When `owner` is destroyed before the time is up,
    // the timer is cancelled and the sleep throws Cancelled at once, so the coroutine
    // never resumes into a destroyed object.
    [[nodiscard]] QCoro::Task<> sleep(qint64 delayMs, const QObject* owner = nullptr);

    // The real clock, backed by Qt timers; lives for the whole run.
    static Clock& system();
};

// A single-shot or repeating timer on a Clock; stops itself when destroyed, so a
// member timer never calls into its destroyed owner.
class Timer {
public:
    explicit Timer(Clock& clock) : _clock(&clock) {}
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(qint64 intervalMs, std::function<void()> callback, bool repeat);
    void stop();
    [[nodiscard]] bool isActive() const { return _id != 0; }

private:
    void _arm();

    Clock* _clock;
    qint64 _intervalMs = 0;
    bool _repeat = false;
    std::function<void()> _callback;
    Clock::TimerId _id = 0;
};

}  // namespace client
