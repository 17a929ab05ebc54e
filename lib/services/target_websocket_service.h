#pragma once

// Feeds the target holder from the connection holder's live stream: the
// instrument's reference-point results reach TargetBloc as initialisation
// successes, its targets-update push as a targets request; its calibration and
// reference-point notices only go to the debug log.
// Other kinds are ignored. Both holders outlive the service; dispose() (or
// destruction) stops it. UI thread only.

#include "instrument/live/web_socket_message.h"

#include <QMetaObject>

namespace client {

class TargetBloc;
class WebSocketBloc;

class TargetWebSocketService final {
public:
    TargetWebSocketService(TargetBloc& targets, WebSocketBloc& connection);
    ~TargetWebSocketService();
    TargetWebSocketService(const TargetWebSocketService&) = delete;
    TargetWebSocketService& operator=(const TargetWebSocketService&) = delete;

    // Idempotent; afterwards nothing reaches the target holder.
    void dispose();

private:
    void _onMessage(const WebSocketMessage& message);

    WebSocketBloc& _connection;
    TargetBloc& _targets;
    QMetaObject::Connection _subscription;
};

}  // namespace client
