#pragma once

// The text a store operation that called the instrument reports for a failure: for a
// failed HTTP exchange with a reply body, the body's "msg" when the body is an object
// holding it, else the body's text form; for one without a body, the failure's own
// message; for anything else, its text form.

#include <QString>

#include <exception>

namespace client {

[[nodiscard]] QString rpcFailureText(const std::exception& failure);

}  // namespace client
