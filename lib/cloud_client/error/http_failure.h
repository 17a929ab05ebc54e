#pragma once

// What the cloud HTTP client gives back: a reply, or an HttpFailure for a request
// that failed in transport or ended with an HTTP error status.

#include "client/common/json.h"
#include "cloud_client/error/thingsboard_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace cloud {

struct HttpReply {
    std::optional<int> statusCode;  // none for a refusal made before sending
    QString statusText;
    // The body: decoded JSON when the reply declares JSON, otherwise a JSON string
    // holding the text; null when there is no body.
    client::Json data;
    // Set instead of data when the interceptor refused the request.
    std::shared_ptr<const ThingsboardError> errorBody;
    QList<QPair<QByteArray, QByteArray>> headers;

    [[nodiscard]] bool hasBody() const { return errorBody || !data.is_null(); }
};

class HttpFailure final : public std::exception {
public:
    enum class Kind {
        socket,    // the connection could not be made or was lost
        timeout,   // no complete reply within the request time-out
        status,    // the reply came with an HTTP error status
        refused,   // refused before sending (the interceptor, an insecure address)
        other,
    };

    HttpFailure(Kind kind, QString message, std::optional<HttpReply> reply = std::nullopt);

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const std::optional<HttpReply>& reply() const { return _reply; }

    [[nodiscard]] const char* what() const noexcept override { return _what.c_str(); }

private:
    Kind _kind;
    QString _message;
    std::optional<HttpReply> _reply;
    std::string _what;
};

}  // namespace cloud
