/*
 * Keeps callbacks in a map sorted by due time and runs them on the caller's thread, from within
 * advance().
 */
#include "support/fake_clock.h"

#include "support/await.h"

namespace support {

client::Clock::TimerId FakeClock::schedule(qint64 delayMs, std::function<void()> callback)
{
    const TimerId id = _nextId++;
    _timers.emplace(std::make_pair(_nowMs + std::max<qint64>(delayMs, 0), id), std::move(callback));
    return id;
}

void FakeClock::cancel(TimerId id)
{
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->first.second == id) {
            _timers.erase(it);
            return;
        }
    }
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = _nowMs + ms;
    processEvents(1);
    while (!_timers.empty() && _timers.begin()->first.first <= target) {
        // Taken out before it runs, so the callback may schedule or cancel timers; a new one due
        // by `target` still fires in this advance.
        auto node = _timers.extract(_timers.begin());
        _nowMs = node.key().first;
        node.mapped()();
        processEvents(1);
    }
    _nowMs = target;
    processEvents();
}

}  // namespace support
