#include "base/net/http_reply.h"

#include "base/log.h"
#include "base/redact.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

namespace client {

HttpReply::~HttpReply()
{
    if (rawBody.size() < kFreeOffThreadBytes || body.is_null() || !QCoreApplication::instance())
        return;
    // std::function wants a copyable task; the tree itself is never copied. The raw
    // bytes go with it when this was their last holder.
    auto tree = std::make_shared<Json>(std::move(body));
    QThreadPool::globalInstance()->start([tree, raw = std::move(rawBody)]() mutable {
        tree.reset();
        raw.clear();
    });
}

HttpReply HttpReply::decode(int status, QByteArray contentType, QByteArray rawBody)
{
    HttpReply reply;
    reply.status = status;
    reply.body = decodeBody(rawBody, contentType);
    reply.contentType = std::move(contentType);
    reply.rawBody = std::move(rawBody);
    return reply;
}

std::optional<QByteArray> HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QString HttpReply::logText() const
{
    if (rawBody.isEmpty() && body.is_null())
        return QStringLiteral("null");
    // JSON is written from its decoded form, which masks by key; text (and a JSON
    // string) is cut as it came and masked in the text.
    if (body.is_object() || body.is_array() || body.is_number() || body.is_boolean())
        return logJsonText(body, rawBody.isEmpty() ? -1 : rawBody.size());
    if (rawBody.isEmpty())
        return redactedText(logBodyText(qs(body.get<std::string>())));
    return redactedText(logBodyText(QString::fromUtf8(rawBody.left(kLogBodyLimit)), rawBody.size()));
}

bool declaresJson(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

Json decodeBody(const QByteArray& rawBody, const QByteArray& contentType)
{
    if (rawBody.isEmpty())
        return nullptr;
    if (declaresJson(contentType)) {
        if (auto value = json::tryParse(rawBody))
            return std::move(*value);
    }
    return str(QString::fromUtf8(rawBody));
}

}  // namespace client
