#pragma once

// The M9 move to a stored cruise point, both of its forms (the sheet's and the
// Targets tab's): both motors at the speed field's speed, and when either refused,
// 3 s later one angle reading and camera 0's latest picture.

#include "model/cruise_point_map.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace client {

class Clock;
class WyApiClient;

inline constexpr qint64 kCruiseMoveRetryReadMs = 3000;

// True when both motors accepted, at once; else after the 3 s wait (timed on the
// client, so it ends whatever closed meanwhile), `readAngles` (which must guard
// itself) and the picture request. `api` and `clock` outlive the task.
[[nodiscard]] QCoro::Task<bool> moveToCruisePoint(WyApiClient& api, Clock& clock, CruiseAngle angle, double speed,
                                                  std::function<void()> readAngles);

}  // namespace client
