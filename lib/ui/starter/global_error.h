#pragma once

// The top-level handler of uncaught asynchronous errors: prints the error's text and
// lets the application run on.

#include <QString>

#include <qcoro/qcorotask.h>

namespace shell {

void onGlobalError(const QString& error);

// Starts `task` without waiting; what it throws ends in onGlobalError.
void runGuarded(QCoro::Task<> task);

}  // namespace shell
