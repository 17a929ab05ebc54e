/*
 * Lets a coroutine sleep until a list has reloaded, a time cap has passed or the list is
 * destroyed. The signal handlers, the timer and the awaiter share one Wait, and whichever ending
 * reaches finish() first decides the result.
 */
#include "view_models/office/reload_wait.h"

#include "view_models/office/paging_controller.h"

#include <coroutine>
#include <memory>

namespace client {
namespace {

struct Wait {
    bool seenLoading = false;
    std::optional<ReloadEnd> end;
    std::coroutine_handle<> waiting;
    QMetaObject::Connection changed;
    QMetaObject::Connection destroyed;
    Clock::TimerId cap = 0;
    Clock* clock = nullptr;

    void finish(ReloadEnd how)
    {
        if (end)
            return;
        // Set before resuming, since the resumed coroutine reads it at once and later endings must
        // find it taken.
        end = how;
        QObject::disconnect(changed);
        QObject::disconnect(destroyed);
        if (cap)
            clock->cancel(std::exchange(cap, 0));
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

struct WaitAwaiter {
    std::shared_ptr<Wait> wait;
    // True when the wait ended while reload() was still running; there is then no handle to resume
    // later.
    [[nodiscard]] bool await_ready() const { return wait->end.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { wait->waiting = handle; }
    [[nodiscard]] ReloadEnd await_resume() const { return *wait->end; }
};

}  // namespace

QCoro::Task<ReloadEnd> reloadAndWait(PagingState& list, std::function<void()> reload, Clock& clock,
                                     std::optional<qint64> capMs)
{
    auto wait = std::make_shared<Wait>();
    wait->clock = &clock;
    PagingState* watched = &list;
    wait->changed = QObject::connect(watched, &PagingState::changed, watched, [wait, watched] {
        if (watched->isLoading())
            wait->seenLoading = true;
        else if (wait->seenLoading)
            wait->finish(ReloadEnd::reloaded);
    });
    wait->destroyed = QObject::connect(watched, &QObject::destroyed, [wait] { wait->finish(ReloadEnd::gone); });
    if (capMs)
        wait->cap = clock.schedule(*capMs, [wait] {
            // This timer has already fired, so its id is cleared to keep finish() from cancelling
            // it.
            wait->cap = 0;
            wait->finish(ReloadEnd::capped);
        });
    reload();
    // `end` is tested first because a list destroyed during reload() must not be touched.
    if (!wait->end && watched->isLoading())
        wait->seenLoading = true;
    WaitAwaiter ended{wait};
    co_return co_await ended;
}

}  // namespace client
