#pragma once

// The head turned by its two motors, the one way every screen does it: motor 1
// (tilt) first, then motor 2 (pan) once the first has answered, whatever it answered.

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace client {

class WyApiClient;

struct MotorPairResult {
    bool tilted = true;  // motor 1 accepted, or not sent
    bool panned = true;  // motor 2 accepted, or not sent

    [[nodiscard]] bool accepted() const { return tilted && panned; }
    bool operator==(const MotorPairResult&) const = default;
};

// Both at `speed`; a motor not in `motors` is not sent and counts as accepted. The
// angles go out brought into [0, 360). `afterTilt` runs once motor 1 answered, before
// motor 2 goes (it guards what it touches). Throws only what wyMoveMotor throws
// (Cancelled); `api` must outlive the task.
[[nodiscard]] QCoro::Task<MotorPairResult> moveMotorPair(WyApiClient& api, double tiltAngle, double panAngle,
                                                         double speed, QList<int> motors,
                                                         std::function<void()> afterTilt = nullptr);

}  // namespace client
