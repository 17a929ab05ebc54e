#pragma once

// Failures of the instrument client that a caller shows in a short toast: what(),
// message() and userText() are that text. textForm() is how the debug log writes
// the failure. A failed exchange itself is a TransportError (base/net).

#include "base/net/http_reply.h"
#include "base/user_text.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace client {

class ApiException : public std::runtime_error, public UserFacingError {
public:
    explicit ApiException(const QString& message);

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
    [[nodiscard]] virtual QString textForm() const { return message(); }
    [[nodiscard]] QString userText() const override { return message(); }
};

// Neither a local address nor a cloud route: "没有可用的连接方式".
class NoTransportError final : public ApiException {
public:
    NoTransportError();
    [[nodiscard]] QString textForm() const override;  // "Exception: " + message
};

// The instrument answered but refused: its reply names a code other than "0" or
// "200" and no "success" message. The message is the reply's, else a fixed text.
class RpcRefusedError final : public ApiException {
public:
    explicit RpcRefusedError(HttpReply reply);

    [[nodiscard]] const HttpReply& reply() const { return _reply; }

private:
    HttpReply _reply;
};

// The text form of any failure, as the debug log writes it.
[[nodiscard]] QString describeError(const std::exception& error);
[[nodiscard]] QString describeError(const std::exception_ptr& error);

}  // namespace client
