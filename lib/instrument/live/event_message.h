#pragma once

// Reading one instrument event object {"eventType", "data", "msg", "ts"} into an
// event message: the instrument socket reads the frame's "Event" value, the cloud
// socket the decoded "Event" telemetry value.

#include "base/json.h"
#include "instrument/live/web_socket_message.h"

#include <optional>

namespace client {

// EventMessage::parse. None for an empty or unknown "eventType" and for an event
// whose keys cannot be read; the latter also writes "EventMessage.parse-failed: "
// and the failure to the debug log. Never throws.
[[nodiscard]] std::optional<EventMessage> parseEventMessage(const Json& event);

}  // namespace client
