#pragma once

// A discovery source that runs one pass at a time on a timer: start() arranges a first
// pass `firstDelayMs` later (a plain delay that stopping does not cancel) and one
// every `periodMs` after that. A tick that finds a pass still running (busy) does
// nothing, so slow passes skip ticks instead of piling up. What escapes a pass goes
// to the error log as "<logName>._runDiscovery: <text>"; the next tick tries again.
// Passes end quietly when the source is destroyed meanwhile.

#include "base/clock.h"
#include "services/device_discovery/discovery_service.h"

#include <QString>

namespace client {

class PeriodicSource : public DiscoveryService {
    Q_OBJECT
public:
    [[nodiscard]] bool isBusy() const { return _busy; }

protected:
    PeriodicSource(Clock& clock, QString logName, qint64 firstDelayMs, qint64 periodMs, QObject* parent);

    void _schedulePasses();
    void _cancelTimer() { _timer.stop(); }
    // One pass. It must throw client::Cancelled when the source is gone after a wait.
    [[nodiscard]] virtual QCoro::Task<> _runDiscovery() = 0;

    Clock& _clock;
    bool _busy = false;

private:
    [[nodiscard]] QCoro::Task<> _run();
    void _launchRun();

    QString _logName;
    qint64 _firstDelayMs;
    qint64 _periodMs;
    Timer _timer;
};

}  // namespace client
