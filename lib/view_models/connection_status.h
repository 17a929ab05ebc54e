#pragma once

// What the home app bar shows of the way to the open instrument: the live
// connection's phase (ConnectionStatus), the transport in use, and the instrument's
// own cloud link as its poll last read it. Pure functions of the values given, in
// the active language.

#include "state/web_socket_state.h"
#include "view_models/device_status_view_model.h"

#include <QString>

#include <optional>

namespace client {

enum class ConnectionIcon { circlingArrows, chainLink, brokenChain, exclamation };

struct ConnectionStatus final {
    ConnectionIcon icon = ConnectionIcon::brokenChain;
    StatusColor color = StatusColor::grey;
    QString label;

    bool operator==(const ConnectionStatus&) const = default;

    [[nodiscard]] static ConnectionStatus fromState(const WebSocketState& state);
};

[[nodiscard]] QString transportWord(WebsocketConnectStatus transport);
// "<label> (<transport>)", the same brackets in every language.
[[nodiscard]] QString connectionTooltip(const WebSocketState& state, WebsocketConnectStatus transport);
// The status dialog's line: full-width brackets in both Chinese tables.
[[nodiscard]] QString connectionStatusLine(const WebSocketState& state, WebsocketConnectStatus transport);

// The instrument's cloud-link flags as the app bar's poll holds them.
struct CloudLinkPoll final {
    std::optional<bool> cloud1;  // both absent until a poll succeeded
    std::optional<bool> cloud2;
    bool loading = false;     // a poll is running
    bool lastFailed = false;  // the last finished poll failed

    [[nodiscard]] bool flagsRead() const { return cloud1.has_value() || cloud2.has_value(); }
    [[nodiscard]] bool connected() const { return cloud1.value_or(false) || cloud2.value_or(false); }
};

enum class CloudIcon { plain, tick, circlingArrows, crossedOut };

struct CloudLinkItem final {
    CloudIcon icon = CloudIcon::plain;
    StatusColor color = StatusColor::grey;
    QString text;  // the tooltip

    bool operator==(const CloudLinkItem&) const = default;
};

// The flags count only while the instrument is reached locally: over the cloud
// relay the link is evidently up, without any transport nothing is known.
[[nodiscard]] CloudLinkItem cloudLinkItem(WebsocketConnectStatus transport, const CloudLinkPoll& poll);

}  // namespace client
