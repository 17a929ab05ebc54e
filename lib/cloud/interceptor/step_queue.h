#pragma once

// A first-come, first-served turn for asynchronous steps on the UI thread: a step
// co_awaits its turn, holds it across its own waits, and hands it on when the turn
// object goes. The next step resumes in a later turn of the event loop.

#include <QObject>

#include <coroutine>
#include <deque>

namespace cloud {

class StepQueue final {
public:
    class Turn {
    public:
        explicit Turn(StepQueue* queue) : _queue(queue) {}
        Turn(Turn&& other) noexcept : _queue(other._queue) { other._queue = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (_queue)
                _queue->_handOn();
        }

    private:
        StepQueue* _queue;
    };

    struct Awaiter {
        StepQueue& queue;
        bool await_ready() const noexcept { return !queue._busy; }
        void await_suspend(std::coroutine_handle<> waiting) { queue._waiting.push_back(waiting); }
        Turn await_resume() noexcept
        {
            queue._busy = true;
            return Turn(&queue);
        }
    };

    // co_await queue.turn()
    [[nodiscard]] Awaiter turn() { return Awaiter{*this}; }
    [[nodiscard]] bool busy() const { return _busy; }

private:
    void _handOn();

    bool _busy = false;
    std::deque<std::coroutine_handle<>> _waiting;
    QObject _context;  // queued resumptions die with the queue
};

}  // namespace cloud
