#pragma once

// How the live data services listen to the connection holder's stream: one
// connection to its messages, or, when listening fails, an error-log line and no
// connection (the service stays inert; nothing is retried).

#include "instrument/live/web_socket_message.h"

#include <QMetaObject>

#include <functional>

namespace client {

class WebSocketBloc;

[[nodiscard]] QMetaObject::Connection listenToLiveMessages(WebSocketBloc& connection,
                                                           std::function<void(const WebSocketMessage&)> onMessage);

}  // namespace client
