/*
 * Reads the motor angles over and over: a turn asks the instrument or, when the host declines,
 * only arms the timer again. After a request the next turn is armed once the reply or error is in,
 * so reads never overlap.
 */
#include "ui/target_manager/ptz/motor_angle_loop.h"

#include "base/async.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"

#include <exception>
#include <optional>

namespace client {

MotorAngleLoop::MotorAngleLoop(Clock& clock, WyApiClient& api, std::function<bool()> reads,
                         std::function<void(const GetMotorAngleData&)> onAngles, QObject* parent)
    : QObject(parent), _api(api), _timer(clock), _reads(std::move(reads)), _onAngles(std::move(onAngles))
{
}

void MotorAngleLoop::turn()
{
    if (_reading)
        return;
    _timer.stop();
    if (!_reads()) {
        _arm();
        return;
    }
    // Set before the launch, because the coroutine clears it at its end and might finish at once.
    _reading = true;
    launch(_read(this, _api), QStringLiteral("motor angles"));
}

void MotorAngleLoop::_arm()
{
    _timer.start(kIntervalMs, [this] { turn(); }, false);
}

QCoro::Task<> MotorAngleLoop::_read(QPointer<MotorAngleLoop> self, WyApiClient& api)
{
    std::optional<GetMotorAngleData> angles;
    try {
        const M7WyApiClient m7(api);
        const GetMotorAngleResponse reply = co_await m7.getMotorAngle();
        angles = reply.data;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("getMotorAngle-fail:") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (angles) {
        if (!angles->motorId1Angle || !angles->motorId2Angle)
            debugLog(QStringLiteral("getMotorAngle-has-null:") + angles->toString());
        self->_onAngles(*angles);
    }
    // Cleared before the next turn, which would return at once otherwise. A failed read gets here
    // too, so polling goes on.
    self->_reading = false;
    self->_arm();
}

}  // namespace client
