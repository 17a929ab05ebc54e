#pragma once

// The one failure of the HTTP transport: what went wrong (kind), the text a toast
// shows (from the string table), the URL, and for an HTTP error status the reply.
// Clients judge it: the instrument client passes it on, the cloud client turns it
// into a ThingsboardError.

#include "base/net/http_reply.h"
#include "base/user_text.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>

namespace client {

class TransportError final : public std::exception, public UserFacingError {
public:
    enum class Kind {
        badAddress,       // not an http(s) URL with a host; nothing was sent
        connectFailed,    // no connection: refused, no such host, the connect time-out
        connectionLost,   // the connection broke, or the reply was cut short
        timeout,          // nothing moved for the reply time-out
        redirectRefused,  // a redirect to another origin, or too many
        tooLarge,         // the body passed the policy's cap (also once inflated)
        badContent,       // a 2xx body that could not be read (decoded)
        status,           // an HTTP status outside 200 to 299; reply() holds the reply
        tls,              // the secure connection could not be set up
        cancelled,        // HttpTransport::abort, or the transport went away
        writeFailed,      // a download's file could not be written
        other,
    };

    TransportError(Kind kind, QString message, QUrl url, std::optional<HttpReply> reply = std::nullopt);

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const QUrl& url() const { return _url; }
    [[nodiscard]] const std::optional<HttpReply>& reply() const { return _reply; }

    [[nodiscard]] const char* what() const noexcept override { return _what.c_str(); }
    [[nodiscard]] QString userText() const override { return _message; }

private:
    Kind _kind;
    QString _message;
    QUrl _url;
    std::optional<HttpReply> _reply;
    std::string _what;
};

}  // namespace client
