#pragma once

// Runs the one start of the process: the load behind the splash, then the minimum
// splash time (600 ms from the load's start, or 50 ms after a load of 600 ms or more).

#include "base/config/app_config.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <variant>

namespace client {
class Clock;
}

namespace shell {

struct StartupPending {};
struct StartupLoaded {
    qint64 cost = 0;  // ms
    app::AppConfig config;
};
struct StartupSucceeded {
    app::AppConfig config;
};
struct StartupFailed {
    QString error;
};
using StartupState = std::variant<StartupPending, StartupLoaded, StartupSucceeded, StartupFailed>;

// The load step of the start; throws when a step it waits for throws.
class StartRepo {
public:
    virtual ~StartRepo() = default;
    [[nodiscard]] virtual QCoro::Task<app::AppConfig> initApp() = 0;
};

class StartupController final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumSplashMs = 600;
    static constexpr qint64 kLongLoadWaitMs = 50;

    StartupController(StartRepo& repo, client::Clock& clock, QObject* parent = nullptr);

    [[nodiscard]] const StartupState& state() const { return _state; }

    // Runs the start once; a second call does nothing.
    QCoro::Task<> startApp();

Q_SIGNALS:
    void stateChanged(const shell::StartupState& state);

private:
    void _publish(StartupState state);

    StartRepo& _repo;
    client::Clock& _clock;
    StartupState _state;
    qint64 _startMs = 0;
    bool _started = false;
};

}  // namespace shell
