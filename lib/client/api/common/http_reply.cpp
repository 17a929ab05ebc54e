/*
 * Turns a raw body into JSON, falling back to plain text when the type does not say JSON or the
 * parse fails.
 */
#include "client/api/common/http_reply.h"

#include "client/common/redact.h"

namespace client {

HttpReply HttpReply::decode(int status, QByteArray contentType, QByteArray rawBody)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.rawBody = std::move(rawBody);
    // Here body keeps its initial null, which sets no body apart from an empty text.
    if (reply.rawBody.isEmpty())
        return reply;
    // A substring test, so "application/problem+json; charset=utf-8" counts too.
    const bool declaresJson = reply.contentType.toLower().contains("json");
    if (declaresJson) {
        if (auto parsed = json::tryParse(reply.rawBody)) {
            reply.body = std::move(*parsed);
            return reply;
        }
    }
    reply.body = str(QString::fromUtf8(reply.rawBody));
    return reply;
}

QString HttpReply::logText() const
{
    if (rawBody.isEmpty())
        return QStringLiteral("null");
    return redactedBody(rawBody);
}

}  // namespace client
