/*
 * Turns a caught exception into a debug-log line or a failure toast. The log takes what() in full
 * and adds the stack on request, while the toast's text comes from failureText.
 */
#include "ui/components/failure_report.h"

#include "base/log.h"
#include "base/user_text.h"
#include "ui/components/toast.h"
#include "ui/starter/stack_trace.h"

namespace client {

void logFailure(const QString& prefix, const std::exception& error, WithStack stack)
{
    // The bytes of what() are read as UTF-8.
    QString line = prefix + QString::fromUtf8(error.what());
    if (stack == WithStack::yes)
        line += QLatin1Char('\n') + shell::stackOf(error);
    debugLog(line);
}

QString failureToastText(const QString& fixed, const std::exception& error)
{
    return failureText(fixed, error);
}

Toast* showFailureToast(QWidget* anchor, const QString& fixed, const std::exception& error, Clock& clock)
{
    return showToast(anchor, failureToastText(fixed, error), clock, ToastKind::failure);
}

}  // namespace client
