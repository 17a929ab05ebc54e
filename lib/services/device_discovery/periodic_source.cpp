/*
 * Drives discovery passes from a single delayed call and a repeating timer, which both launch the
 * same coroutine. A flag raised before a pass and lowered after it keeps passes from overlapping.
 */
#include "services/device_discovery/periodic_source.h"

#include "base/async.h"
#include "base/log.h"

#include <optional>
#include <utility>

namespace client {

PeriodicSource::PeriodicSource(Clock& clock, QString logName, qint64 firstDelayMs, qint64 periodMs, QObject* parent)
    : DiscoveryService(parent),
      _clock(clock),
      _logName(std::move(logName)),
      _firstDelayMs(firstDelayMs),
      _periodMs(periodMs),
      _timer(clock)
{
}

void PeriodicSource::_schedulePasses()
{
    _clock.schedule(_firstDelayMs, this, [this] { _launchRun(); });
    _timer.start(_periodMs, [this] { _launchRun(); }, true);
}

void PeriodicSource::_launchRun()
{
    launch(_run(), _logName + QStringLiteral("._run"));
}

QCoro::Task<> PeriodicSource::_run()
{
    if (_busy)
        co_return;
    _busy = true;
    const QString logName = _logName;
    const LifeGuard self(this);
    std::optional<QString> failure;
    try {
        co_await _runDiscovery();
    } catch (const Cancelled&) {
        // A wait whose owner went: nothing to report.
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The source may have been destroyed during the pass, so this check must come before _busy is
    // written.
    if (!self)
        throw Cancelled();
    if (failure)
        errorLog(logName + QStringLiteral("._runDiscovery: ") + *failure);
    // Reached after a failed pass too; otherwise one failure would block every later tick.
    _busy = false;
}

}  // namespace client
