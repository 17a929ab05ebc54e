/*
 * Turns clock time into a position within a cycle, and runs a frame callback from a timer that can
 * be paused and resumed.
 */
#include "ui/components/animation_cycle.h"

namespace client {

double cycleValue(qint64 elapsedMs, qint64 periodMs)
{
    if (periodMs <= 0)
        return 0;
    // The remainder keeps the sign of elapsedMs: -5 in a period of 20 gives -5, moved up to 15, so
    // 0.75.
    qint64 inCycle = elapsedMs % periodMs;
    if (inCycle < 0)
        inCycle += periodMs;
    return static_cast<double>(inCycle) / static_cast<double>(periodMs);
}

AnimationTicker::AnimationTicker(Clock& clock, std::function<void(qint64 elapsedMs)> frame)
    : _clock(clock), _frame(std::move(frame)), _timer(clock)
{
}

void AnimationTicker::start()
{
    if (_timer.isActive())
        return;
    _startedAt = _clock.elapsedMs();
    _timer.start(kFrameMs, [this] { _frame(elapsedMs()); }, true);
}

void AnimationTicker::stop()
{
    if (!_timer.isActive())
        return;
    // Read before the timer stops, because elapsedMs() leaves out the current run once the timer
    // is inactive.
    _carried = elapsedMs();
    _timer.stop();
}

qint64 AnimationTicker::elapsedMs() const
{
    return _timer.isActive() ? _carried + (_clock.elapsedMs() - _startedAt) : _carried;
}

}  // namespace client
