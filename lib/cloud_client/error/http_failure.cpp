/*
 * Builds the exception, keeping a std::string copy of the message so what() can return a lasting
 * pointer.
 */
#include "cloud_client/error/http_failure.h"

#include <utility>

namespace cloud {

HttpFailure::HttpFailure(Kind kind, QString message, std::optional<HttpReply> reply)
    : _kind(kind), _message(std::move(message)), _reply(std::move(reply)), _what(_message.toStdString())
{
}

}  // namespace cloud
