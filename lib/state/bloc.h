#pragma once

// The base of the event-driven state holders. Callers add events; each event starts
// its handler at once, on the UI thread. A handler that waits does not hold back the
// events after it, so handlers interleave at their waits, and each emit replaces the
// state current at that moment: a handler reads state() again after every wait and
// never emits a copy it took before one.
//
// A new state equal to the current one is not announced. After close() no event is
// taken and nothing is emitted; a handler still waiting stops at the end of its wait
// (_wait() throws Cancelled), so neither its emits nor its callbacks run. The same
// holds when the holder is destroyed while a handler waits.

#include "base/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <utility>

namespace client {

class BlocBase : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isClosed() const { return _closed; }
    // Idempotent.
    void close();

Q_SIGNALS:
    void closed();

protected:
    explicit BlocBase(QObject* parent) : QObject(parent) {}

    // False, with a debug-log line, once the holder is closed.
    [[nodiscard]] bool _accepts(const std::type_info& event) const;
    // Runs an eagerly started handler to its end; what it throws is logged under the
    // event's name (Cancelled quietly).
    static void _start(QCoro::Task<> handler, const std::type_info& event);
    // The event type's name without its namespace, for log lines.
    [[nodiscard]] static QString _eventName(const std::type_info& event);

    // Calls `on(event)` for the variant's alternative; a handler that returns a task
    // is started and left to run.
    template <typename Variant, typename On>
    void _dispatch(Variant& event, On on)
    {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if (!_accepts(typeid(E)))
                    return;
                if constexpr (std::is_same_v<decltype(on(std::move(e))), QCoro::Task<>>)
                    _start(on(std::move(e)), typeid(E));
                else
                    on(std::move(e));
            },
            event);
    }

    // Awaits `task`, then throws Cancelled when the holder was closed or destroyed
    // meanwhile, whether the task succeeded or failed.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> _wait(QCoro::Task<T> task)
    {
        return _guarded(QPointer<BlocBase>(this), std::move(task));
    }

private:
    template <typename T>
    static QCoro::Task<T> _guarded(QPointer<BlocBase> self, QCoro::Task<T> task);

    bool _closed = false;
};

template <typename T>
QCoro::Task<T> BlocBase::_guarded(QPointer<BlocBase> self, QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.emplace(true);
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isClosed())
        throw Cancelled();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}

// A holder of one immutable State (with operator==). A derived class declares the
// signal stateChanged(const State&) and forwards _announce to it.
template <typename State>
class Bloc : public BlocBase {
public:
    [[nodiscard]] const State& state() const { return _state; }

protected:
    explicit Bloc(State initial, QObject* parent) : BlocBase(parent), _state(std::move(initial)) {}

    void _emit(State next)
    {
        if (isClosed() || next == _state)
            return;
        _state = std::move(next);
        _announce(_state);
    }
    virtual void _announce(const State& state) = 0;

private:
    State _state;
};

}  // namespace client
