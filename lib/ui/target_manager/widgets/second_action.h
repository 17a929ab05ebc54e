#pragma once

// What the managers' second button does alike on every screen: which action it
// shows for the instrument's state, and the calibration test behind it.

#include "view_models/target_operate_rules.h"

#include <QPointer>
#include <QWidget>

namespace client {

class AppServices;
struct WyDeviceState;

// The action for the state's status (none known: the default status) and mode.
[[nodiscard]] SecondAction secondActionOf(const WyDeviceState& state);

// Tests the calibration frame `rect` on `cameraId` and, while `screen` lives, toasts
// over it whether the instrument entered testing.
QCoro::Task<> runCalibrationTest(QPointer<QWidget> screen, AppServices& services, qint64 cameraId, DisplayRect rect);

}  // namespace client
