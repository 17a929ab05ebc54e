/*
 * Splits the probe into three steps that a caller chains: the address, the GET, and the object
 * read from its reply.
 */
#include "services/device_discovery/attribute_probe.h"

#include "base/net/http_policy.h"
#include "base/net/http_transport.h"
#include "base/network_settings.h"
#include "instrument/instrument_address.h"

#include <utility>

namespace client {

QUrl attributeUrl(const QString& host, int port)
{
    return instrumentUrl(QStringLiteral("http"), host, port, QStringLiteral("/api/attribute"));
}

QCoro::Task<HttpReply> getAttributes(HttpTransport& transport, const NetworkSettings& settings, QUrl url,
                                     const QObject* owner)
{
    OutgoingRequest request;
    request.url = std::move(url);
    HttpPolicy policy = instrumentPolicy(settings);
    // Only the wait for the reply changes; the rest of the instrument policy stays as it is.
    policy.replyTimeoutMs = settings.discoveryProbeTimeoutMs;
    HttpReply reply = co_await transport.send(std::move(request), policy, owner);
    co_return reply;
}

Json attributeBody(const HttpReply& reply)
{
    // Already decoded when the reply said it is JSON; read from the bytes otherwise.
    Json body = declaresJson(reply.contentType) && !reply.body.is_string() ? reply.body : json::parse(reply.rawBody);
    // A body that is valid JSON but an array, a number or a plain string ends here, so callers can
    // look up keys at once.
    json::expectObject(body, "reply");
    return body;
}

}  // namespace client
