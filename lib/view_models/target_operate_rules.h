#pragma once

// What the target managers' operate bar offers beside "Initialization", and the
// calibration-frame test behind one of its answers. Shared by the M7, T8L and M9
// screens.

#include "model/roi.h"
#include "model/wy_device_status.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class Clock;
class WyApiClient;

enum class SecondAction { stopMeasuring, stopTesting, calibrationTest, batchTest };
// The status wins over the calibration mode.
[[nodiscard]] SecondAction secondActionFor(WyDeviceStatus status, bool calibrationMode);

inline constexpr qint64 kCalibrationPictureDelayMs = 200;

// The wyTest request of the calibration frame `rect` (canvas pixels) on `cameraId`.
[[nodiscard]] Json calibrationTestRequest(qint64 cameraId, const DisplayRect& rect);

// Sends it; nothing when the instrument entered test mode, else what went wrong (a
// refusal's msg, or the failure of the call), which is also logged. Either way the
// camera's picture is asked for 200 ms later, on a timer of the client's, so it goes
// out even when the caller is gone by then.
[[nodiscard]] QCoro::Task<std::optional<QString>> testCalibrationFrame(WyApiClient& api, Clock& clock,
                                                                       qint64 cameraId, DisplayRect rect);

}  // namespace client
