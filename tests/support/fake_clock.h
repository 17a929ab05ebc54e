#pragma once

// A clock that stands still until the test moves it. advance() fires every timer
// that falls due, in time order, with now() at each timer's due time.

#include "base/clock.h"

#include <map>
#include <utility>

namespace support {

class FakeClock final : public client::Clock {
public:
    explicit FakeClock(qint64 startMs = 1'700'000'000'000) : _nowMs(startMs) {}

    qint64 nowMs() const override { return _nowMs; }
    // Within the millisecond, the microseconds setNowUs() gave (none after setNow()).
    qint64 nowUs() const override { return _nowMs * 1000 + _subMs; }
    qint64 elapsedMs() const override { return _nowMs - _startMs; }
    using Clock::schedule;
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing due timers, then lets queued Qt events run.
    void advance(qint64 ms);
    void setNow(qint64 ms)
    {
        _nowMs = ms;
        _subMs = 0;
    }
    void setNowUs(qint64 us)
    {
        _nowMs = us / 1000;
        _subMs = us % 1000;
    }
    [[nodiscard]] std::size_t pendingTimers() const { return _timers.size(); }

private:
    qint64 _nowMs;
    qint64 _subMs = 0;  // µs past _nowMs
    qint64 _startMs = _nowMs;
    TimerId _nextId = 1;
    // (due time, id) keeps timers due at the same moment in scheduling order.
    std::map<std::pair<qint64, TimerId>, std::function<void()>> _timers;
};

}  // namespace support
