#pragma once

// One REST request of the cloud client as the HTTP client and its interceptor see it.

#include "base/json.h"
#include "base/net/body_source.h"
#include "base/net/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace cloud {

// Flags that callers of the services pass.
struct RequestConfig {
    bool ignoreLoading = false;
    bool ignoreErrors = false;
    bool resendRequest = false;
};

// The flags a request carries in its extras. Only isRetry changes what the
// interceptor does: it marks a request the interceptor sent again.
struct InterceptorConfig {
    bool ignoreLoading = false;
    bool ignoreErrors = false;
    bool resendRequest = false;
    bool isRetry = false;

    // Missing keys read as false.
    [[nodiscard]] static InterceptorConfig fromExtra(const client::Json& extra);
    [[nodiscard]] client::Json toExtra() const;
};

using Header = QPair<QByteArray, QByteArray>;
using QueryParams = std::vector<std::pair<QString, QString>>;

// A body given as bytes of its own content type (a JSON text, a multipart form).
struct RawBody {
    QByteArray bytes;
    QByteArray contentType;
};
// A body read while it is sent, never joined into one buffer (a large file's
// Base64 inside its JSON text); each send, a retry included, reads it afresh.
struct StreamedBody {
    client::BodySource source;
    QByteArray contentType;
};
// No body, a JSON value (sent as compact JSON), raw bytes, or a streamed body.
using RequestBody = std::variant<std::monostate, client::Json, RawBody, StreamedBody>;

struct RequestOptions {
    QList<Header> headers;
    InterceptorConfig extras;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
    // Replaces any header of that name (names compared without case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

struct HttpRequest {
    QByteArray method = "GET";
    QString path;  // relative to the platform address, or an absolute URL
    QueryParams query;
    RequestBody body;
    RequestOptions options;
};

inline constexpr char kAuthorizationHeader[] = "X-Authorization";

// What every cloud call returns: the transport's one reply record.
using HttpReply = client::HttpReply;

}  // namespace cloud
