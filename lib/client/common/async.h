#pragma once

// Starting coroutines from UI events. An exception must never leave a slot or the
// event loop, so every task started from a click, a timer or a signal goes through
// launch(), which logs what the task throws and swallows it.

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

namespace client {

namespace detail {
QCoro::Task<> runLogged(QCoro::Task<> task, QString what);
void logFailure(const QString& what, const QString& reason);
}  // namespace detail

// Starts a task and forgets it; `what` names it in the debug log if it throws.
void launch(QCoro::Task<> task, QString what);

template <typename T>
void launch(QCoro::Task<T> task, QString what)
{
    launch([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)),
           std::move(what));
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
