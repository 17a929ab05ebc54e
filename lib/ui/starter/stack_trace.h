#pragma once

// The call stack as text, one frame a line ("#0 function (file+offset)"), for the
// console lines that print an error with its stack.

#include <QString>

#include <stdexcept>

namespace shell {

// The stack of the caller; `skip` more frames are left out at the top.
[[nodiscard]] QString currentStackTrace(int skip = 0);

// A failure that keeps the stack of the place that threw it.
class TracedError : public std::runtime_error {
public:
    explicit TracedError(const std::string& what);

    [[nodiscard]] const QString& stack() const { return _stack; }

private:
    QString _stack;
};

// The stack a caught failure carries, else the stack at the catch.
[[nodiscard]] QString stackOf(const std::exception& error);

}  // namespace shell
