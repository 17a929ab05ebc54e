#pragma once

// The splash page: the start listener around the splash body, so the start-up's
// reactions run while it is shown.

#include "ui/starter/startup_controller.h"

#include <QWidget>

namespace client {
class Clock;
}

namespace shell {

// What the start-up does with each state it publishes.
class StartupReactions {
public:
    virtual ~StartupReactions() = default;
    virtual void onLoaded(qint64 cost, const app::AppConfig& config) = 0;
    virtual void onStartSuccess(const app::AppConfig& config) = 0;
    virtual void onStartFailed(const QString& error) = 0;
};

// Turns the controller's states into the reactions for as long as it exists.
class StartupListener final : public QObject {
    Q_OBJECT
public:
    StartupListener(StartupController& controller, StartupReactions& reactions, QObject* parent);

private:
    void _onState(const StartupState& state);

    StartupReactions& _reactions;
};

class PavonisSplash final : public QWidget {
    Q_OBJECT
public:
    PavonisSplash(StartupController& controller, StartupReactions& reactions, client::Clock& clock,
                  QWidget* parent = nullptr);
};

}  // namespace shell
