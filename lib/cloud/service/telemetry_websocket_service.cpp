/*
 * Runs one WebSocket for all telemetry subscribers: it opens the socket on demand, authenticates,
 * sends queued commands, routes answers by command id and reconnects after a loss. subscribe and
 * unsubscribe only queue commands; _publish sends them if the socket is open and otherwise starts
 * an attempt, which ends in _onOpen or _onClose. _active says that the socket is wanted, _opening
 * and _opened how far it has come, and _reconnecting that the remembered subscribers await a new
 * connection. _attempt is raised for a new attempt and when a socket is dropped, so delayed
 * callbacks and loops over listeners can tell that their connection is gone.
 */
#include "cloud/service/telemetry_websocket_service.h"

#include "base/async.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/cloud_http_client.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/thingsboard_client.h"

#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace cloud {

namespace {

// How long a closed socket may take to finish the close handshake before it is aborted.
constexpr qint64 kCloseFlushMs = 5000;

void print(const QString& line)
{
    client::consolePrint(line);
}

QString errorCodeLine(qint64 code)
{
    return QStringLiteral("WebSocket Error: error code - ") + QString::number(code) + QLatin1Char('.');
}

// An absent code and a code of 0 both count as success.
bool refused(const std::optional<int>& errorCode)
{
    return errorCode && *errorCode != 0;
}

// Call it after refused() has answered true: without a message the code is dereferenced unchecked.
void printRefusal(const std::optional<int>& errorCode, const std::optional<QString>& errorMsg)
{
    print(errorMsg ? *errorMsg : errorCodeLine(*errorCode));
}

}  // namespace

// Takes scheme, host and port from the base address and nothing else: a base with https, port 8443
// and a path of its own becomes wss, port 8443 and /api/ws. A base without a port gives -1, which
// leaves the default port of the scheme.
QUrl TelemetryWebsocketService::telemetryUri(const QUrl& baseUrl)
{
    QUrl out;
    out.setScheme(baseUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? QStringLiteral("wss")
                                                                                            : QStringLiteral("ws"));
    out.setHost(baseUrl.host());
    out.setPort(baseUrl.port());
    out.setPath(QStringLiteral("/api/ws"));
    return out;
}

TelemetryWebsocketService::TelemetryWebsocketService(ThingsboardClient& client,
                                                     const client::SharedNetworkSettings& settings,
                                                     client::Clock& clock)
    : _client(client),
      _settings(settings),
      _clock(clock),
      _telemetryUri(telemetryUri(settings.get().platformBaseUrl))
{
    _client.setTelemetryReset([this] { reset(true); });
}

TelemetryWebsocketService::~TelemetryWebsocketService()
{
    // The callback captures this, so it is removed before the object goes.
    _client.setTelemetryReset({});
    // Makes a refresh still under way count as outdated.
    ++_attempt;
    // The socket is a child and outlives this body; its signals must not reach the handlers any
    // more.
    if (_sink)
        QObject::disconnect(_sink, nullptr, this, nullptr);
}

// ---- subscriptions ------------------------------------------------------------------

void TelemetryWebsocketService::subscribe(TelemetrySubscriber& subscriber)
{
    _active = true;
    for (SubscriptionCmd& command : subscriber.commands()) {
        // The number is stored in the subscriber's own command before the copy is queued, as the
        // route, the frame and a later unsubscribe all need the same id. Subscribing again after a
        // reconnection gives new numbers.
        command.cmdId = ++_lastCmdId;
        _subscribersByCmdId[*command.cmdId] = &subscriber;
        _cmdsWrapper.cmds.append(command);
    }
    // Counts subscribers, not commands: one with two commands adds 1, matching the single
    // decrement in unsubscribe.
    ++_subscriberCount;
    _publish();
}

void TelemetryWebsocketService::unsubscribe(TelemetrySubscriber& subscriber)
{
    if (!_active)
        return;
    // Only ids still routed to this subscriber: after a reset an old id may belong to
    // someone else, whose subscription must not be ended nor counted off.
    bool registered = false;
    for (SubscriptionCmd& command : subscriber.commands()) {
        if (!command.cmdId)
            continue;
        const auto routed = _subscribersByCmdId.find(*command.cmdId);
        if (routed == _subscribersByCmdId.end() || routed->second != &subscriber)
            continue;
        registered = true;
        // The same command goes out again with its id and the flag set. Its route is erased at
        // once, so answers still on their way are dropped.
        command.unsubscribe = true;
        _cmdsWrapper.cmds.append(command);
        _subscribersByCmdId.erase(routed);
    }
    // Otherwise a subscriber leaving during the wait for a reconnection would be subscribed again
    // in _onOpen.
    _reconnectSubscribers.removeAll(QPointer<TelemetrySubscriber>(&subscriber));
    // During that wait the routes are already cleared and the count is 0, so nothing is taken off
    // for a subscriber that was merely remembered.
    if (registered)
        _subscriberCount = std::max(0, _subscriberCount - 1);
    _publish();
}

// Removes the traces of a subscriber without sending anything; its destructor calls this last.
void TelemetryWebsocketService::_forget(TelemetrySubscriber& subscriber)
{
    for (auto it = _subscribersByCmdId.begin(); it != _subscribersByCmdId.end();) {
        if (it->second == &subscriber)
            it = _subscribersByCmdId.erase(it);
        else
            ++it;
    }
    _reconnectSubscribers.removeAll(QPointer<TelemetrySubscriber>(&subscriber));
}

// Starts the numbering, routes and queue afresh. With close false, after a lost connection, the
// remembered subscribers and the reconnect timer are left alone; with close true these go as well
// and the socket is closed, so nobody is subscribed again.
void TelemetryWebsocketService::reset(bool close)
{
    _idleCloseTimer.stop();
    _lastCmdId = 0;
    _subscribersByCmdId.clear();
    _subscriberCount = 0;
    _cmdsWrapper.clear();
    if (close) {
        _reconnectTimer.stop();
        _reconnectSubscribers.clear();
        _reconnecting = false;
        _closeSocket();
    }
}

// A subscriber with several commands has several routes but is listed once, so it is told of a
// loss once. Routes whose subscriber is gone are skipped.
QList<TelemetrySubscriber*> TelemetryWebsocketService::_distinctSubscribers() const
{
    QList<TelemetrySubscriber*> out;
    for (const auto& [id, subscriber] : _subscribersByCmdId) {
        if (subscriber && !out.contains(subscriber.data()))
            out.append(subscriber.data());
    }
    return out;
}

// ---- sending and opening --------------------------------------------------------------

void TelemetryWebsocketService::_publish()
{
    // Sends one frame per pass: 23 queued commands go out as 10, 10 and 3. While the socket is not
    // open the loop is skipped and the queue waits for _onOpen.
    while (_opened && _sink && !_cmdsWrapper.cmds.isEmpty()) {
        TelemetryPluginCmdsWrapper frame;
        // Moves the token out of the queue, so it rides on the first frame after an open and not
        // on later ones.
        frame.authCmd = std::exchange(_cmdsWrapper.authCmd, std::nullopt);
        frame.cmds = _cmdsWrapper._popCmds();
        try {
            _sink->sendTextMessage(client::json::dumpString(frame.toJson()));
        } catch (const std::exception& e) {
            print(QStringLiteral("Failed to prepare publish commands: ") + QString::fromUtf8(e.what()));
        }
        _checkIdleClose();
    }
    _openAttempt();
}

void TelemetryWebsocketService::_openAttempt()
{
    if (!_active)
        return;
    if (!_opened && !_opening) {
        // Set before the token is checked, so that further subscriptions made during a refresh or
        // handshake join this attempt and do not start a second one.
        _opening = true;
        const quint64 attempt = ++_attempt;
        if (_client.isJwtTokenValid()) {
            _connect(*_client.accessToken());
        } else {
            // A refresh of its own, which does not notify and so does not reset this service.
            client::launch(
                this, _client.refreshJwtToken(), QStringLiteral("telemetry WebSocket token refresh"),
                [this, attempt] { _afterRefresh(attempt, std::nullopt); },
                [this, attempt](const std::exception& e) { _afterRefresh(attempt, client::userText(e)); });
        }
    }
    // Runs for an open socket too: publishing while active withdraws a planned idle close, and the
    // next frame received plans it again if nobody is subscribed.
    _idleCloseTimer.stop();
}

// Both outcomes of the refresh end here. The tokens now held decide what follows; the failure text
// only serves as the message.
void TelemetryWebsocketService::_afterRefresh(quint64 attempt, const std::optional<QString>& failure)
{
    // A refused refresh has cleared the tokens, which reset this service: the user is
    // logged out already and the attempt is gone.
    if (attempt != _attempt)
        return;
    if (!_client.accessToken()) {
        _opening = false;
        client::launch(_client.logout(), QStringLiteral("logout after a failed telemetry token refresh"));
        return;
    }
    if (!_client.isJwtTokenValid()) {
        // The refresh did not reach the platform: the session stays, and this attempt
        // ends like a failed connection, to be tried again in 2 s.
        _onError(failure.value_or(QStringLiteral("the access token could not be renewed")));
        // No socket exists yet, hence the null. _onError has already told the subscribers, so the
        // close is not reported a second time, but it does start the reconnect timer.
        _onClose(nullptr);
        return;
    }
    _connect(*_client.accessToken());
}

void TelemetryWebsocketService::_connect(const QString& token)
{
    if (!isAllowedCloudAddress(_telemetryUri)) {
        // A configuration error, not an outage: trying again every 2 s would change
        // nothing. It is told once; the socket stays closed.
        _opening = false;
        if (!_insecureAddressTold) {
            _insecureAddressTold = true;
            _onError(QStringLiteral("refused to send the token to a WebSocket that is not secure: ")
                     + _telemetryUri.toString(QUrl::RemoveUserInfo));
        }
        return;
    }
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    _sink = socket;
    // The socket itself is the context of this connection, so it survives when _dropSocket
    // disconnects the service, and a closing socket still deletes itself.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // This handler and those below compare with _sink, so a late signal from a socket already
    // replaced or dropped changes nothing.
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket, token] {
        if (socket == _sink)
            _onOpen(token);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == _sink)
            _onText(text);
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& bytes) {
        if (socket == _sink)
            _onBinary(bytes);
    });
    QObject::connect(socket, &QWebSocket::pong, this, [this, socket] {
        if (socket == _sink)
            _awaitingPong = false;
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         // The peer going away from an open socket is its close, not an error.
                         if (socket != _sink || (_opened && error == QAbstractSocket::RemoteHostClosedError))
                             return;
                         _onError(socket->errorString());
                         // A connection that never opened may end without a disconnected signal.
                         if (socket->state() == QAbstractSocket::UnconnectedState) {
                             // Queued, so that a disconnected signal following the error is
                             // handled first. That one clears _sink, the comparison then fails,
                             // and the loss is not handled twice.
                             QMetaObject::invokeMethod(
                                 this,
                                 [this, guard = QPointer<QWebSocket>(socket)] {
                                     if (guard && guard == _sink)
                                         _onClose(guard);
                                 },
                                 Qt::QueuedConnection);
                         }
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == _sink)
            _onClose(socket);
    });
    const int openTimeoutMs = _settings.get().connectTimeoutMs;
    // A timeout of 0 or less starts no timer here.
    if (openTimeoutMs > 0) {
        _openTimer.start(openTimeoutMs, [this, socket] {
            if (socket == _sink && !_opened)
                _giveUp(socket);
        }, false);
    }
    // Opened after all handlers are connected, so no signal can be missed.
    socket->open(_telemetryUri);
}

void TelemetryWebsocketService::_onOpen(const QString& token)
{
    _openTimer.stop();
    _opening = false;
    _opened = true;
    _connectionErrorNotified = false;
    // Has to come before any _publish below, so that the first frame carries the token. With
    // nothing queued it stays pending until the first command is sent.
    _cmdsWrapper.setAuth(token);
    _reconnectTimer.stop();
    _awaitingPong = false;
    // Pings at the request timeout but not more often than once a second: 200 ms becomes 1000 ms,
    // 30000 ms stays as it is.
    _pingTimer.start(std::max(1000, _settings.get().cloudRequestTimeoutMs), [this] { _ping(); }, true);
    if (!_reconnecting) {
        _publish();
        return;
    }
    // Cleared before listeners run, so that a loss from here on is treated as a new one.
    _reconnecting = false;
    const quint64 attempt = _attempt;
    // A copy, because listeners may unsubscribe and so change the member list during the loop.
    const auto remembered = _reconnectSubscribers;
    for (const auto& subscriber : remembered) {
        // A listener may unsubscribe others, or reset everything, meanwhile.
        if (attempt != _attempt)
            return;
        if (!subscriber || !_reconnectSubscribers.contains(subscriber))
            continue;
        subscriber->onReconnected();
        // The listener just called may have destroyed or closed this very subscriber, or reset the
        // service.
        if (subscriber && !subscriber->isClosed() && attempt == _attempt)
            subscribe(*subscriber);
    }
    if (attempt != _attempt)
        return;
    _reconnectSubscribers.clear();
    _publish();  // what was subscribed during the wait, when nobody was remembered
}

void TelemetryWebsocketService::_ping()
{
    QWebSocket* socket = _sink;
    if (!socket || !_opened)
        return;
    // The previous ping is still unanswered, so the peer counts as gone. With an interval of 30000
    // ms, a ping sent at 30 s and not answered ends the connection at 60 s.
    if (_awaitingPong) {
        print(QStringLiteral("WebSocket error event: no answer to a ping from ") + _telemetryUri.toString());
        _giveUp(socket);
        return;
    }
    _awaitingPong = true;
    socket->ping();
}

// ---- receiving ---------------------------------------------------------------------

void TelemetryWebsocketService::_onText(const QString& text)
{
    // A received frame proves the peer alive as well as a pong does.
    _awaitingPong = false;
    _onMessage(text);
    _checkIdleClose();
}

void TelemetryWebsocketService::_onBinary(const QByteArray& bytes)
{
    _awaitingPong = false;
    print(QStringLiteral("Failed to process websocket message: not a text frame"));
    print(QStringLiteral("Failed to process websocket message content: ")
          + client::logBodyText(QString::fromLatin1(bytes.toHex()), bytes.size()));
    _checkIdleClose();
}

void TelemetryWebsocketService::_onMessage(const QString& text)
{
    try {
        if (isAuthAckMessage(text))
            return;
        WebsocketDataMsg message = parseWebsocketDataMessage(text);
        if (auto* update = std::get_if<SubscriptionUpdate>(&message)) {
            // Handed on all the same: its subscriber tells the user the subscription failed.
            if (refused(update->errorCode))
                printRefusal(update->errorCode, update->errorMsg);
            // An id without a route, as after an unsubscribe, is ignored silently.
            const auto routed = _subscribersByCmdId.find(update->subscriptionId);
            if (routed != _subscribersByCmdId.end() && routed->second)
                routed->second->onData(std::move(*update));
            return;
        }
        // Gets the common header whatever the command update's type. Subscription updates have
        // returned above, but the visitor must compile for every alternative, hence the throwing
        // branch.
        const CmdUpdate& header = std::visit(
            [](const auto& update) -> const CmdUpdate& {
                if constexpr (std::is_base_of_v<CmdUpdate, std::decay_t<decltype(update)>>)
                    return update;
                else
                    throw client::JsonError("Unexpected type of websocket data");
            },
            message);
        // Unlike a refused subscription, a refused command update is printed and not handed to its
        // subscriber.
        if (refused(header.errorCode)) {
            printRefusal(header.errorCode, header.errorMsg);
            return;
        }
        const auto routed = _subscribersByCmdId.find(header.cmdId);
        if (routed != _subscribersByCmdId.end() && routed->second)
            routed->second->onCmdUpdate(message);
    } catch (const std::exception& e) {
        // A bad frame is logged and dropped; the connection stays open for the next one.
        print(QStringLiteral("Failed to process websocket message: ") + QString::fromUtf8(e.what()));
        print(QStringLiteral("Failed to process websocket message content: ") + client::logBodyText(text));
    }
}

// ---- losing the connection ------------------------------------------------------------

void TelemetryWebsocketService::_onClose(QWebSocket* socket)
{
    if (socket) {
        const int code = socket->closeCode();
        // 1000 and 1001 are ordinary ends, and 1006 stands for a connection lost without a close
        // frame, so none of them is printed; 1011, for example, is.
        if (code > 1001 && code != 1006)
            print(socket->closeReason().isEmpty() ? errorCodeLine(code) : socket->closeReason());
    }
    // Must precede the reset below, which clears the routes that the notification takes its
    // subscribers from.
    _notifyConnectionError(QStringLiteral("WebSocket connection closed"));
    _opening = false;
    _opened = false;
    _sink.clear();
    _openTimer.stop();
    _pingTimer.stop();
    // Nobody wants the socket any more, so it is not opened again.
    if (!_active)
        return;
    // Collects the subscribers at the first loss only. If a reconnection attempt fails too, the
    // earlier list is kept: the routes were cleared at that first loss, and collecting again would
    // forget those still waiting.
    if (!_reconnecting) {
        _reconnectSubscribers.clear();
        for (TelemetrySubscriber* subscriber : _distinctSubscribers())
            _reconnectSubscribers.append(subscriber);
        reset(false);
        _reconnecting = true;
    }
    _reconnectTimer.start(kReconnectDelayMs, [this] { _openAttempt(); }, false);
}

void TelemetryWebsocketService::_onError(const std::optional<QString>& error)
{
    if (error)
        print(QStringLiteral("WebSocket error event: ") + *error);
    _notifyConnectionError(error.value_or(QStringLiteral("WebSocket connection error")));
    // Lets a later _openAttempt start afresh; the reconnect itself is planned by _onClose.
    _opening = false;
}

void TelemetryWebsocketService::_notifyConnectionError(const QString& error)
{
    if (!_active || _connectionErrorNotified)
        return;
    // Set before the listeners run, so that an error followed by its close is told once; _onOpen
    // clears it for the next connection.
    _connectionErrorNotified = true;
    const quint64 attempt = _attempt;
    for (const QPointer<TelemetrySubscriber> subscriber : _distinctSubscribers()) {
        if (attempt != _attempt)
            return;
        if (subscriber)
            subscriber->onConnectionError(error);
    }
}

void TelemetryWebsocketService::_checkIdleClose()
{
    // A timer already running is not restarted, so further frames do not put off the close.
    if (_subscriberCount == 0 && _opened && !_idleCloseTimer.isActive())
        _idleCloseTimer.start(kIdleCloseMs, [this] { _closeSocket(); }, false);
}

void TelemetryWebsocketService::_giveUp(QWebSocket* socket)
{
    // This may run _onClose through the disconnected signal before it returns; _sink is then empty
    // and the check below does nothing.
    socket->abort();
    // Qt may or may not have told of the close already.
    if (socket == _sink)
        _onClose(socket);
}

void TelemetryWebsocketService::_closeSocket()
{
    // Keeps the service from opening a socket again until the next subscribe.
    _active = false;
    _dropSocket(true);
}

void TelemetryWebsocketService::_dropSocket(bool closeIt)
{
    // An attempt still opening (a refresh, a handshake) is abandoned too: it would
    // authenticate with the token of the session that is gone.
    ++_attempt;
    _opening = false;
    _opened = false;
    _openTimer.stop();
    _pingTimer.stop();
    _awaitingPong = false;
    QWebSocket* socket = _sink.data();
    _sink.clear();
    if (!socket)
        return;
    // Cuts the service off before closing, so a deliberate close neither reports an error nor
    // starts a reconnection.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (closeIt && socket->state() == QAbstractSocket::ConnectedState) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        // A peer that never finishes the close handshake does not keep the socket.
        _clock.schedule(kCloseFlushMs, socket, [socket] { socket->abort(); });
    } else if (socket->state() == QAbstractSocket::UnconnectedState) {
        // An unconnected socket will send no disconnected signal to delete it, so it is deleted
        // here.
        socket->deleteLater();
    } else {
        // Still connecting or already closing: there is nothing to end politely, so it is cut off.
        // A second deleteLater from the disconnected signal does no harm.
        socket->abort();
        socket->deleteLater();
    }
}

}  // namespace cloud
