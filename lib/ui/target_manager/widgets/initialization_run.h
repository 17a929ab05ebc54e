#pragma once

// One start of a pan/tilt manager's initialization dialog, after its plan: a refused
// check toasts over the screen and leaves the dialog open; a request is logged, sent
// and its reply logged, then, while the screen is shown, the dialog is closed and the
// outcome toasted ("Successful" and `onAccepted`, the instrument's msg after a
// refusal, "Init failed" after a failed exchange). A screen gone by then gets nothing.

#include "view_models/target_manager/target_initialization.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace client {

class AppServices;

// `closeDialog` checks its own guard; both callbacks run only while `screen` lives.
QCoro::Task<> runInitialization(AppServices& services, QPointer<QWidget> screen, initialization::InitPlan plan,
                                std::function<void()> closeDialog, std::function<void()> onAccepted);

}  // namespace client
