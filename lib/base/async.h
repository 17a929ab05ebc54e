#pragma once

// Starting coroutines from UI events. An exception must never leave a slot or the
// event loop, so every task started from a click, a timer or a signal goes through
// launch(), which writes what the task throws to the debug log and swallows it
// (Cancelled, the end of a wait whose owner is gone, quietly).
//
// With an owner, the continuation (`then` with the result, `onFailure` with the
// failure) runs only while the owner exists: a screen closed meanwhile is never
// touched.
//   launch(this, api.reboot(), "reboot",
//          [this](const HttpReply&) { toast(done); },
//          [this](const std::exception& e) { toast(userText(e)); });

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

namespace client {

namespace detail {
QCoro::Task<> runLogged(QCoro::Task<> task, QString what);
void logFailure(const QString& what, const std::exception_ptr& failure);
// True for Cancelled, which ends a task without a log line.
bool isCancellation(const std::exception_ptr& failure);

template <typename T, typename Then, typename OnFailure>
QCoro::Task<> runOwned(QPointer<const QObject> owner, QCoro::Task<T> task, QString what, Then then,
                       OnFailure onFailure)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (owner)
                then();
        } else {
            auto result = co_await std::move(task);
            if (owner)
                then(std::move(result));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || isCancellation(failure))
        co_return;
    logFailure(what, failure);
    if constexpr (!std::is_same_v<OnFailure, std::nullptr_t>) {
        if (owner) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                onFailure(e);
            } catch (...) {
            }
        }
    }
}
}  // namespace detail

// Starts a task and forgets it; `what` names it in the debug log if it throws.
void launch(QCoro::Task<> task, QString what);

template <typename T>
void launch(QCoro::Task<T> task, QString what)
{
    launch([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)),
           std::move(what));
}

// Starts a task for `owner`; see the top of this file.
template <typename T, typename Then, typename OnFailure = std::nullptr_t>
void launch(const QObject* owner, QCoro::Task<T> task, QString what, Then then, OnFailure onFailure = nullptr)
{
    // The wrapper runs eagerly and frees itself when done.
    detail::runOwned<T, Then, OnFailure>(QPointer<const QObject>(owner), std::move(task), std::move(what),
                                         std::move(then), std::move(onFailure));
}

// Watches an object across a co_await: a screen checks alive() after every
// suspension before touching itself, since the user may have closed it meanwhile.
class LifeGuard {
public:
    explicit LifeGuard(const QObject* watched) : _watched(watched) {}
    [[nodiscard]] bool alive() const { return !_watched.isNull(); }
    explicit operator bool() const { return alive(); }

private:
    QPointer<const QObject> _watched;
};

}  // namespace client
