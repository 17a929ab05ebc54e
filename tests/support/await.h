#pragma once

// Running a coroutine to its end inside a test, with a limit so a hang fails the
// test instead of stalling the run.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace support {

class AwaitTimeout : public std::runtime_error {
public:
    AwaitTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {

template <typename T>
struct AwaitState {
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    QEventLoop* loop = nullptr;
};

// A free coroutine holding its state by shared pointer, so a task that finishes
// after the test gave up touches nothing that is gone.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->result.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

}  // namespace detail

// Spins the event loop until `task` finishes; rethrows what it threw. Throws
// AwaitTimeout after `timeoutMs` of real time.
template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto running = detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

// The failure of type E that `task` ends with. A task that succeeds, or fails with
// anything else, is a test failure and gives nullopt:
//   const auto failure = failureOf<ApiException>(api.reboot());
//   ASSERT_TRUE(failure);
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task, int timeoutMs = 10000)
{
    try {
        if constexpr (std::is_void_v<T>)
            await(std::move(task), timeoutMs);
        else
            (void)await(std::move(task), timeoutMs);
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "expected a failure of the awaited type, got: " << e.what();
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE() << "expected a failure of the awaited type, got an unknown exception";
        return std::nullopt;
    }
    ADD_FAILURE() << "expected a failure, the task succeeded";
    return std::nullopt;
}

// Spins the event loop until `condition` holds or `timeoutMs` passes.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
    if (!condition())
        loop.exec();
    return condition();
}

// Lets queued events run (a later turn of the event loop).
inline void processEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop for `ms` of real time, so signals another thread has yet to
// post (the network thread's progress signs) are delivered before a fake clock jumps.
inline void spinFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

}  // namespace support
