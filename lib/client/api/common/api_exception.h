#pragma once

// Failures of the instrument client that a caller shows in a short toast: what()
// and message() are that text. textForm() is how the debug log writes the failure.

#include "client/api/common/http_reply.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <stdexcept>

namespace client {

class ApiException : public std::runtime_error {
public:
    explicit ApiException(const QString& message);

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
    [[nodiscard]] virtual QString textForm() const { return message(); }
};

// Neither a local address nor a cloud route: "没有可用的连接方式".
class NoTransportError final : public ApiException {
public:
    NoTransportError();
    [[nodiscard]] QString textForm() const override;  // "Exception: " + message
};

// A failed exchange with the instrument's own HTTP interface. A status outside 200 to
// 299 carries the reply; time-outs, refused redirects and connection failures do not.
class HttpException final : public ApiException {
public:
    enum class Kind { badStatus, timeout, redirectRefused, connection };

    HttpException(Kind kind, const QString& message, QUrl url, std::optional<HttpReply> reply = std::nullopt);

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const QUrl& url() const { return _url; }
    [[nodiscard]] const std::optional<HttpReply>& reply() const { return _reply; }

private:
    Kind _kind;
    QUrl _url;
    std::optional<HttpReply> _reply;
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
