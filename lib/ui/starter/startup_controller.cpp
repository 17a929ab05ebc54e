/*
 * Carries one start through its states, storing each before signalling it. The load runs first,
 * then a wait that depends on how long the load took. The controller may be destroyed while the
 * coroutine is suspended or during a signal, so the guard is checked before members are used
 * again.
 */
#include "ui/starter/startup_controller.h"

#include "base/async.h"
#include "base/clock.h"

#include <exception>

namespace shell {

StartupController::StartupController(StartRepo& repo, client::Clock& clock, QObject* parent)
    : QObject(parent), _repo(repo), _clock(clock)
{
}

QCoro::Task<> StartupController::startApp()
{
    if (_started)
        co_return;
    _started = true;
    const client::LifeGuard guard(this);
    _startMs = _clock.nowMs();
    _publish(StartupPending{});

    app::AppConfig config;
    QString failure;
    try {
        config = co_await _repo.initApp();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!guard)
        co_return;
    // A null string means nothing was thrown, as both handlers leave text in it.
    if (!failure.isNull()) {
        _publish(StartupFailed{failure});
        co_return;
    }

    const qint64 cost = _clock.nowMs() - _startMs;
    _publish(StartupLoaded{cost, config});
    if (!guard)
        co_return;
    // A 200 ms load leaves 400 ms to wait; a 700 ms load gives -100 and takes the short wait.
    const qint64 remaining = kMinimumSplashMs - cost;
    co_await _clock.sleep(remaining > 0 ? remaining : kLongLoadWaitMs);
    if (!guard)
        co_return;
    _publish(StartupSucceeded{config});
}

void StartupController::_publish(StartupState state)
{
    _state = std::move(state);
    Q_EMIT stateChanged(_state);
}

}  // namespace shell
