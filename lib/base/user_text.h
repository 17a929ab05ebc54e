#pragma once

// The text a toast shows for any failure. Our own failures say it themselves; a
// failure of unknown kind gets a fixed text from the string table. Secret values in
// it are masked (redactedText), as in the log.

#include <QString>

#include <exception>

namespace client {

// Implemented by every failure of ours that reaches a screen.
class UserFacingError {
public:
    virtual ~UserFacingError() = default;
    [[nodiscard]] virtual QString userText() const = 0;
};

[[nodiscard]] QString userText(const std::exception& failure);
[[nodiscard]] QString userText(const std::exception_ptr& failure);

// What a failure toast reads: "<fixed>: <text form>", the text form cut before any
// stack it carries; the fixed text alone when nothing is left.
[[nodiscard]] QString failureText(const QString& fixed, const std::exception& failure);

}  // namespace client
