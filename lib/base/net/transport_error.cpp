/*
 * Builds the error; what() is converted from _message, which is declared, and so initialised,
 * before _what.
 */
#include "base/net/transport_error.h"

#include <utility>

namespace client {

TransportError::TransportError(Kind kind, QString message, QUrl url, std::optional<HttpReply> reply)
    : _kind(kind), _message(std::move(message)), _url(std::move(url)), _reply(std::move(reply)), _what(_message.toStdString())
{
}

}  // namespace client
