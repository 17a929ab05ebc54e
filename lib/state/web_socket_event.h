#pragma once

// What WebSocketBloc is told: the live messages of its current connection and its
// own phase changes. Only the holder itself sends either.

#include "instrument/live/web_socket_message.h"
#include "state/web_socket_state.h"

#include <QString>

#include <optional>
#include <variant>

namespace client {

struct MessageReceived {
    WebSocketMessage message;
};

struct WebSocketPhaseChanged {
    WebSocketPhase phase = WebSocketPhase::disconnected;
    std::optional<QString> error;
};

using WebSocketEvent = std::variant<MessageReceived, WebSocketPhaseChanged>;

}  // namespace client
