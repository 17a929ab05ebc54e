#pragma once

// A wait on something that may answer after its waiter is gone (the system keychain
// answering after quit). untilOwnerGone(owner, task) ends with client::Cancelled at
// once when `owner` is destroyed first; the task then runs on by itself and its
// outcome is dropped, so nothing resumes into the destroyed owner. UI thread only.

#include "base/clock.h"

#include <QMetaObject>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace cloud {
namespace owned_wait_detail {

template <typename T>
struct State {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    void finish(bool ownerGone)
    {
        if (done)
            return;
        done = true;
        cancelled = ownerGone;
        QObject::disconnect(ownerConnection);
        if (const auto handle = std::exchange(waiting, nullptr))
            handle.resume();
    }

    std::coroutine_handle<> waiting;
    QMetaObject::Connection ownerConnection;
    std::optional<Value> value;
    std::exception_ptr failure;
    bool done = false;
    bool cancelled = false;
};

template <typename T>
struct Awaiter {
    std::shared_ptr<State<T>> state;

    [[nodiscard]] bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
    T await_resume() const
    {
        if (state->cancelled)
            throw client::Cancelled();
        if (state->failure)
            std::rethrow_exception(state->failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state->value);
    }
};

// Frees itself when the task ends; holds the state, never the owner.
template <typename T>
QCoro::Task<> run(std::shared_ptr<State<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->finish(false);
}

}  // namespace owned_wait_detail

template <typename T>
[[nodiscard]] QCoro::Task<T> untilOwnerGone(const QObject* owner, QCoro::Task<T> task)
{
    using State = owned_wait_detail::State<T>;
    const auto state = std::make_shared<State>();
    state->ownerConnection = QObject::connect(owner, &QObject::destroyed, [weak = std::weak_ptr<State>(state)] {
        if (const auto s = weak.lock())
            s->finish(true);
    });
    owned_wait_detail::run<T>(state, std::move(task));
    owned_wait_detail::Awaiter<T> awaiter{state};
    if constexpr (std::is_void_v<T>)
        co_await awaiter;
    else
        co_return co_await awaiter;
}

}  // namespace cloud
