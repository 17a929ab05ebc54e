/*
 * Sends the tilt and then the pan through M7WyApiClient, one awaited after the other, and gathers
 * both answers in one result.
 */
#include "instrument/rpc/m7/motor_pair_move.h"

#include "instrument/rpc/m7/m7_wy_api_client.h"

namespace client {

QCoro::Task<MotorPairResult> moveMotorPair(WyApiClient& api, double tiltAngle, double panAngle, double speed,
                                           QList<int> motors, std::function<void()> afterTilt)
{
    MotorPairResult result;
    const M7WyApiClient m7(api);
    // A motor listed twice is still sent once, and an id other than 1 or 2 is ignored.
    if (motors.contains(1)) {
        const WyMoveMotor tilt{1, tiltAngle, speed};
        result.tilted = co_await m7.wyMoveMotor(tilt);
        if (afterTilt)
            afterTilt();
    }
    if (motors.contains(2)) {
        const WyMoveMotor pan{2, panAngle, speed};
        result.panned = co_await m7.wyMoveMotor(pan);
    }
    co_return result;
}

}  // namespace client
