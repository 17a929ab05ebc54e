#pragma once

// What a coroutine waits on until a dialog is done: the dialog's close or its
// destruction releases it (through watch()), and the waiter resumes from the event
// loop, never inside the dialog's own teardown. The waiter keeps the latch in its
// frame; the dialog's connections hold it weakly, so either may go first.

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace client {

class DialogLatch final {
public:
    void release()
    {
        if (_released)
            return;
        _released = true;
        if (const std::coroutine_handle<> waiter = std::exchange(_waiter, {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }

    // Releases the latch when `sender` sends `signal` or is destroyed.
    template <typename Sender, typename Signal>
    static void watch(const std::shared_ptr<DialogLatch>& latch, Sender* sender, Signal signal)
    {
        const std::weak_ptr<DialogLatch> weak = latch;
        const auto release = [weak] {
            if (const auto held = weak.lock())
                held->release();
        };
        QObject::connect(sender, signal, sender, release);
        QObject::connect(sender, &QObject::destroyed, QCoreApplication::instance(), release);
    }

    // co_await latch->wait(): at once when released already.
    [[nodiscard]] auto wait()
    {
        struct Awaiter {
            DialogLatch& latch;
            [[nodiscard]] bool await_ready() const noexcept { return latch._released; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { latch._waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool _released = false;
    std::coroutine_handle<> _waiter;
};

}  // namespace client
