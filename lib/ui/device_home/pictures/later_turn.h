#pragma once

// co_await laterTurn(): resumes in a later turn of the UI event loop. Work handed to
// a worker may be done before its waiter looks; hopping once more keeps what the
// waiter does next from depending on that race (two quick clicks always start two
// loads before either ends).

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace client {

struct LaterTurn {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

[[nodiscard]] inline LaterTurn laterTurn()
{
    return {};
}

}  // namespace client
