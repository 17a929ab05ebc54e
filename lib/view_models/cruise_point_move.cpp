/*
 * Awaits one move of both motors and returns at once if it was accepted; otherwise it sleeps, then
 * triggers the angle reading before the picture request.
 */
#include "view_models/cruise_point_move.h"

#include "base/async.h"
#include "base/clock.h"
#include "instrument/rpc/m7/motor_pair_move.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/latest_picture.h"

namespace client {
namespace {

// Outside the coroutine: GCC 12 refuses the literal's array in its frame.
void requestPicture(WyApiClient& api)
{
    launch(getLatestPicture(api, 0), QStringLiteral("cruise move picture"));
}

}  // namespace

QCoro::Task<bool> moveToCruisePoint(WyApiClient& api, Clock& clock, CruiseAngle angle, double speed,
                                    std::function<void()> readAngles)
{
    const QList<int> bothMotors{1, 2};
    const MotorPairResult moved = co_await moveMotorPair(api, angle.yAngle, angle.xAngle, speed, bothMotors);
    if (moved.accepted())
        co_return true;
    co_await clock.sleep(kCruiseMoveRetryReadMs, &api);
    if (readAngles)
        readAngles();
    // Launched, not awaited: the task ends with false without waiting for the picture or learning
    // whether it came.
    requestPicture(api);
    co_return false;
}

}  // namespace client
