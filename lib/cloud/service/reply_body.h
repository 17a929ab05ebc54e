#pragma once

// The one place the services look into a reply of ThingsboardClient.

#include "base/json.h"
#include "cloud/error/to_thingsboard_error.h"
#include "cloud/http_request.h"

#include <exception>

namespace cloud {

// The decoded body: JSON when the reply declared JSON, a JSON string of the text
// otherwise, null without a body.
[[nodiscard]] inline const client::Json& replyJson(const HttpReply& reply) { return reply.body; }

// `reader(body)`; a body it cannot read fails the call as a ThingsboardError with the
// reader's text.
template <typename Reader>
[[nodiscard]] auto readReply(const HttpReply& reply, Reader reader) -> decltype(reader(replyJson(reply)))
{
    try {
        return reader(replyJson(reply));
    } catch (...) {
        throw toThingsboardError(std::current_exception());
    }
}

}  // namespace cloud
