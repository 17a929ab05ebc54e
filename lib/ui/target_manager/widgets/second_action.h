#pragma once

// What the managers' second button does alike on every screen: which action it
// shows for the instrument's state, and the calibration test behind it.

#include "view_models/target_operate_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace client {

class AppServices;
class WyDeviceBloc;
struct WyDeviceState;

// The action for the state's status (none known: the default status) and mode.
[[nodiscard]] SecondAction secondActionOf(const WyDeviceState& state);

// Runs `action` for `screen`: a stop asks to stop measuring (or testing), the
// calibration test runs on the selected camera's frame, and `batchTest` opens the
// screen's own batch test.
void runSecondAction(SecondAction action, QWidget* screen, WyDeviceBloc& device, AppServices& services,
                     const std::function<void()>& batchTest);

// Tests the calibration frame `rect` on `cameraId` and, while `screen` lives, toasts
// over it whether the instrument entered testing.
QCoro::Task<> runCalibrationTest(QPointer<QWidget> screen, AppServices& services, qint64 cameraId, DisplayRect rect);

}  // namespace client
