/*
 * Turns the connection phases, the connect status and the whole state into text.
 */
#include "state/web_socket_state.h"

namespace client {

QString webSocketPhaseName(WebSocketPhase phase)
{
    switch (phase) {
    case WebSocketPhase::connecting:
        return QStringLiteral("connecting");
    case WebSocketPhase::connected:
        return QStringLiteral("connected");
    case WebSocketPhase::disconnected:
        return QStringLiteral("disconnected");
    case WebSocketPhase::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the four enumerators.
    return QStringLiteral("disconnected");
}

QString websocketConnectStatusName(WebsocketConnectStatus status)
{
    switch (status) {
    case WebsocketConnectStatus::device:
        return QStringLiteral("device");
    case WebsocketConnectStatus::platform:
        return QStringLiteral("platform");
    case WebsocketConnectStatus::disconnected:
        return QStringLiteral("disconnected");
    }
    return QStringLiteral("disconnected");
}

QString WebSocketState::toString() const
{
    // Without an error the text reads WebSocketState(phase: disconnected, error: null). Both
    // values go in through one arg() call, so a %1 inside an error text is not replaced.
    return QStringLiteral("WebSocketState(phase: %1, error: %2)")
        .arg(webSocketPhaseName(phase), error.value_or(QStringLiteral("null")));
}

}  // namespace client
