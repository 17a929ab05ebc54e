#pragma once

// The instrument's "/api/attribute" as the local discovery sources ask it: the
// hotspot probe at the hotspot address, and the mDNS source at an address an answer
// gave when the TXT record has no device id. One GET through the app's one
// transport, under the instrument policy with the probe time-out of the settings.

#include "base/json.h"
#include "base/net/http_reply.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace client {

class HttpTransport;
struct NetworkSettings;

// "http://<host>:<port>/api/attribute", put together by QUrl from its parts, so a
// host or port from the network is never spliced into URL text.
[[nodiscard]] QUrl attributeUrl(const QString& host, int port);

// Throws TransportError (an error status among them), or client::Cancelled when
// `owner` goes first.
[[nodiscard]] QCoro::Task<HttpReply> getAttributes(HttpTransport& transport, const NetworkSettings& settings,
                                                   QUrl url, const QObject* owner);

// The body as a JSON object, whatever content type the instrument declared. Throws
// JsonError for a body that is not UTF-8 JSON or not an object.
[[nodiscard]] Json attributeBody(const HttpReply& reply);

}  // namespace client
