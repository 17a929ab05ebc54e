#pragma once

// How a screen reports a failed call: one debug-log line with the fixed (Chinese)
// prefix and the error's full form, with a line break and the stack where the screen
// asks for it; and a failure toast with a fixed text and the error's text form, never
// its stack, which stays in the log.
//
//   logFailure(QStringLiteral("加载告警失败: "), e, WithStack::no);
//   showFailureToast(this, t.markReadFailed(), e, services.clock());

#include <QString>

#include <exception>

class QWidget;

namespace client {

class Clock;
class Toast;

enum class WithStack { no, yes };

void logFailure(const QString& prefix, const std::exception& error, WithStack stack);

// "<fixed>: <text form>", the text form cut before any stack it carries.
[[nodiscard]] QString failureToastText(const QString& fixed, const std::exception& error);
Toast* showFailureToast(QWidget* anchor, const QString& fixed, const std::exception& error, Clock& clock);

}  // namespace client
