/*
 * Turns connection values into icon, colour and translated text, holding no state. The tooltip and
 * the status line are built from the same two words, the phase label and the transport word, and
 * differ only in the translated template around them. The cloud item looks at the transport first
 * and consults the poll only for a local connection.
 */
#include "view_models/connection_status.h"

#include "base/l10n/gen/app_l10n.h"

namespace client {

ConnectionStatus ConnectionStatus::fromState(const WebSocketState& state)
{
    const auto& t = l10n::AppL10n::of();
    switch (state.phase) {
    case WebSocketPhase::connecting:
        return {ConnectionIcon::circlingArrows, StatusColor::amber, t.connectionConnecting()};
    case WebSocketPhase::connected:
        return {ConnectionIcon::chainLink, StatusColor::green, t.connectionConnected()};
    case WebSocketPhase::disconnected:
        return {ConnectionIcon::brokenChain, StatusColor::grey, t.connectionDisconnected()};
    case WebSocketPhase::error:
        return {ConnectionIcon::exclamation, StatusColor::red, t.connectionError()};
    }
    // Catches a value outside the enumerators. The switch has no default, so compilers can warn
    // when a new phase is left unhandled.
    return {ConnectionIcon::brokenChain, StatusColor::grey, t.connectionDisconnected()};
}

QString transportWord(WebsocketConnectStatus transport)
{
    const auto& t = l10n::AppL10n::of();
    switch (transport) {
    case WebsocketConnectStatus::device:
        return t.transportLocalNetwork();
    case WebsocketConnectStatus::platform:
        return t.transportCloudPlatform();
    case WebsocketConnectStatus::disconnected:
        return t.transportNotConnected();
    }
    return t.transportNotConnected();
}

QString connectionTooltip(const WebSocketState& state, WebsocketConnectStatus transport)
{
    return l10n::AppL10n::of().connectionTooltip(ConnectionStatus::fromState(state).label, transportWord(transport));
}

QString connectionStatusLine(const WebSocketState& state, WebsocketConnectStatus transport)
{
    return l10n::AppL10n::of().connectionStatusLine(ConnectionStatus::fromState(state).label,
                                                    transportWord(transport));
}

CloudLinkItem cloudLinkItem(WebsocketConnectStatus transport, const CloudLinkPoll& poll)
{
    const auto& t = l10n::AppL10n::of();
    switch (transport) {
    case WebsocketConnectStatus::disconnected:
        return {CloudIcon::plain, StatusColor::grey, t.cloudUnknown()};
    case WebsocketConnectStatus::platform:
        return {CloudIcon::tick, StatusColor::green, t.cloudConnected()};
    case WebsocketConnectStatus::device:
        break;
    }
    // Until flags exist, a running poll wins over an earlier failure, so a retry shows as loading.
    // With neither, the absent flags fall through and count as not connected.
    if (!poll.flagsRead()) {
        if (poll.loading)
            return {CloudIcon::circlingArrows, StatusColor::amber, t.cloudLoading()};
        if (poll.lastFailed)
            return {CloudIcon::plain, StatusColor::grey, t.cloudLoadFailed()};
    }
    // Flags once read outlive a failed refresh: cloud1 true with lastFailed keeps the green tick
    // and adds the suffix to its text. A poll running at that point is not shown, so the icon does
    // not change at each refresh.
    const QString suffix = poll.lastFailed ? t.cloudRefreshFailedSuffix() : QString();
    // One link is enough: cloud1 false and cloud2 true is connected.
    if (poll.connected())
        return {CloudIcon::tick, StatusColor::green, t.cloudConnected() + suffix};
    return {CloudIcon::crossedOut, StatusColor::red, t.cloudDisconnected() + suffix};
}

}  // namespace client
