#pragma once

// One finished HTTP exchange with an instrument, as the callers read it.

#include "client/common/json.h"

#include <QByteArray>

namespace client {

struct HttpReply {
    int status = 0;
    QByteArray contentType;
    QByteArray rawBody;
    // The decoded body when the reply declares JSON and decodes; otherwise the text as
    // a JSON string; null when the body is empty.
    Json body;

    // Builds a reply the way the instrument client decodes one.
    [[nodiscard]] static HttpReply decode(int status, QByteArray contentType, QByteArray rawBody);

    [[nodiscard]] bool isSuccessStatus() const { return status >= 200 && status <= 299; }
    // The body for the log: redacted JSON text, masked plain text, or "null".
    [[nodiscard]] QString logText() const;
};

}  // namespace client
