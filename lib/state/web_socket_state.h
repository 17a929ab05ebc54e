#pragma once

// What the connection holder (WebSocketBloc) shows: the phase of its one live
// connection, with the failure text of an error phase, and which way the
// instrument is reached now.

#include <QString>

#include <optional>

namespace client {

// In this order.
enum class WebSocketPhase { connecting, connected, disconnected, error };

// getStatus(): the live connection in use.
enum class WebsocketConnectStatus { device, platform, disconnected };

[[nodiscard]] QString webSocketPhaseName(WebSocketPhase phase);
[[nodiscard]] QString websocketConnectStatusName(WebsocketConnectStatus status);

struct WebSocketState final {
    WebSocketPhase phase = WebSocketPhase::disconnected;
    std::optional<QString> error;

    bool operator==(const WebSocketState&) const = default;

    [[nodiscard]] QString toString() const;  // for log lines
};

}  // namespace client
