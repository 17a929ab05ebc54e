#pragma once

// One live connection of an open instrument, as the connection holder drives it:
// the instrument's own WebSocket (DeviceWebsocket) or the cloud telemetry
// subscription (PlatformWebsocket). The holder listens to messageStream() before
// connect(), so nothing is lost, and disposes of the object when done; a disposed
// object is never connected again. Operations arrive one at a time, on the UI
// thread.

#include "instrument/live/web_socket_message_stream.h"

#include <qcoro/qcorotask.h>

namespace client {

class BaseWebsocket {
public:
    virtual ~BaseWebsocket() = default;
    BaseWebsocket() = default;
    BaseWebsocket(const BaseWebsocket&) = delete;
    BaseWebsocket& operator=(const BaseWebsocket&) = delete;

    // Throws LiveSocketError (or the failure of a step) when it cannot connect.
    [[nodiscard]] virtual QCoro::Task<> connect() = 0;
    // Never throw. dispose() closes the stream and may be called again.
    [[nodiscard]] virtual QCoro::Task<> disconnect() = 0;
    [[nodiscard]] virtual QCoro::Task<> dispose() = 0;

    [[nodiscard]] virtual WebSocketMessageStream& messageStream() = 0;
};

}  // namespace client
