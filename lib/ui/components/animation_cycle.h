#pragma once

// A repeating animation as a pure function of time: its value from 0 to 1 at a
// moment of the cycle, and the clock-driven ticker the thin painting widgets use.

#include "base/clock.h"

#include <QtGlobal>

#include <functional>

namespace client {

// The value of a cycle of `periodMs` that started `elapsedMs` ago: 0 at each start,
// rising linearly towards 1.
[[nodiscard]] double cycleValue(qint64 elapsedMs, qint64 periodMs);

// Calls `frame` with the elapsed time on every tick while running; time comes from
// the clock, so a fake clock drives it in tests.
class AnimationTicker {
public:
    static constexpr qint64 kFrameMs = 16;

    AnimationTicker(Clock& clock, std::function<void(qint64 elapsedMs)> frame);

    // From 0 on the first start; a later start goes on from where the stop left it.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return _timer.isActive(); }
    [[nodiscard]] qint64 elapsedMs() const;

private:
    Clock& _clock;
    std::function<void(qint64)> _frame;
    Timer _timer;
    qint64 _startedAt = 0;  // the clock's elapsedMs() when the run began
    qint64 _carried = 0;    // time run before the last stop
};

}  // namespace client
