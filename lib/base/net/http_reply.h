#pragma once

// One finished HTTP exchange, as every client of the transport reads it: the
// instrument client, the cloud client, downloads. The transport fills it; clients
// judge it.

#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace client {

using HttpHeader = QPair<QByteArray, QByteArray>;

// A decoded body of a raw body this large is freed on a worker when its reply goes.
inline constexpr qsizetype kFreeOffThreadBytes = 256 * 1024;

struct HttpReply {
    HttpReply() = default;
    HttpReply(const HttpReply&) = default;
    HttpReply(HttpReply&&) noexcept = default;
    HttpReply& operator=(const HttpReply&) = default;
    HttpReply& operator=(HttpReply&&) noexcept = default;
    // Freeing the tree of a reply of many megabytes takes tens of milliseconds, which
    // the thread that drops the reply (mostly the UI thread) must not spend: a body
    // decoded from kFreeOffThreadBytes or more goes to the global thread pool.
    ~HttpReply();

    int status = 0;  // 0 when no HTTP answer was read
    QString reason;  // the reason phrase, "Not Found"
    QList<HttpHeader> headers;
    QByteArray contentType;  // as sent, "application/json; charset=utf-8"
    QByteArray rawBody;      // empty for a download, whose body went to its file
    // decodeBody() of the raw body: JSON when the reply declares JSON and decodes,
    // otherwise the text as a JSON string; null when the body is empty.
    Json body;

    // A reply read the way the transport reads one (tests and relays build them).
    [[nodiscard]] static HttpReply decode(int status, QByteArray contentType, QByteArray rawBody);

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status <= 299; }
    [[nodiscard]] bool hasBody() const { return !body.is_null(); }
    // The first header of that name (names compared without case).
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;

    // The body for the log: redacted JSON text when it decoded as JSON, the masked
    // text otherwise, "null" when empty; cut to kLogBodyLimit with the full size noted.
    [[nodiscard]] QString logText() const;
};

// The one content-type rule: the media type (before ";", without case) is
// application/json or text/json, or ends with "+json".
[[nodiscard]] bool declaresJson(const QByteArray& contentType);

// The body as HttpReply::body holds it (see there).
[[nodiscard]] Json decodeBody(const QByteArray& rawBody, const QByteArray& contentType);

}  // namespace client
