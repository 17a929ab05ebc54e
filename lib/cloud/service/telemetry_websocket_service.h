#pragma once

// The cloud client's one telemetry WebSocket, shared by every subscriber. It numbers
// the commands (ids from 1 after every reset), sends them in frames of at most 10
// with the authentication on the first frame after an open, routes each update to
// the subscriber whose command it answers (a subscription update with an error code
// too, after printing it; a refused command is only printed), reconnects 2 s after a loss and
// subscribes everything again, closes when idle for 90 s after the last subscriber
// left, and forgets everything on a change of user (reset with close).
//
// The address is the platform address with "ws"/"wss" and the path "/api/ws", taken
// when the service is made; a plain "ws" address carrying the token is refused
// except on loopback, as for the REST calls: a configuration error, told once and
// never retried. An expired access token is refreshed before every (re)connection;
// a refresh that cannot reach the platform keeps the session and ends the attempt
// like a failed connection, while the platform's refusal logs out. The open waits
// at most the connect time-out of the settings. An open socket is pinged every
// cloud reply time-out of the settings, and given up when a ping is still
// unanswered at the next one; an incoming message past kMaxIncomingMessageBytes
// ends the connection. Each of these ends in the 2 s reconnection while
// subscribers remain.
//
// Every failure is printed on the console and never raised to callers. Owned by the
// cloud client, which outlives it; UI thread only.

#include "base/clock.h"
#include "base/network_settings.h"
#include "cloud/service/telemetry_commands.h"
#include "cloud/service/telemetry_updates.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>

class QWebSocket;

namespace cloud {

class TelemetrySubscriber;
class ThingsboardClient;

class TelemetryWebsocketService final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReconnectDelayMs = 2000;
    static constexpr qint64 kIdleCloseMs = 90000;
    // Larger than the largest picture update the platform sends.
    static constexpr qint64 kMaxIncomingMessageBytes = 8 * 1024 * 1024;

    // "wss" for "https", "ws" otherwise, the path "/api/ws"; host and port kept.
    [[nodiscard]] static QUrl telemetryUri(const QUrl& baseUrl);

    TelemetryWebsocketService(ThingsboardClient& client, const client::SharedNetworkSettings& settings,
                              client::Clock& clock);
    ~TelemetryWebsocketService() override;

    void subscribe(TelemetrySubscriber& subscriber);
    void unsubscribe(TelemetrySubscriber& subscriber);
    // The client's reset on a change of user is reset(true): nothing is told to the
    // subscribers, the socket closes with 1001 and the service is inactive.
    void reset(bool close);

    // The subscriber is going away: no reference to it is kept.
    void _forget(TelemetrySubscriber& subscriber);

private:
    void _publish();
    void _openAttempt();
    // `failure`: the refresh's failure text, none when it succeeded.
    void _afterRefresh(quint64 attempt, const std::optional<QString>& failure);
    void _connect(const QString& token);
    void _onOpen(const QString& token);
    void _onText(const QString& text);
    void _onBinary(const QByteArray& bytes);
    void _onMessage(const QString& text);
    void _onClose(QWebSocket* socket);
    void _onError(const std::optional<QString>& error);
    void _notifyConnectionError(const QString& error);
    void _checkIdleClose();
    void _closeSocket();
    void _ping();
    // The socket's signals no longer reach this service; it closes (or dies) on its own.
    void _dropSocket(bool closeIt);
    // Ends a socket that is not to be waited for, and handles its close now.
    void _giveUp(QWebSocket* socket);
    [[nodiscard]] QList<TelemetrySubscriber*> _distinctSubscribers() const;

    ThingsboardClient& _client;
    const client::SharedNetworkSettings& _settings;
    client::Clock& _clock;
    const QUrl _telemetryUri;

    bool _active = false;
    bool _opening = false;
    bool _opened = false;
    bool _reconnecting = false;
    bool _connectionErrorNotified = false;
    bool _insecureAddressTold = false;
    client::Timer _idleCloseTimer{_clock};
    client::Timer _reconnectTimer{_clock};
    client::Timer _openTimer{_clock};
    client::Timer _pingTimer{_clock};
    bool _awaitingPong = false;
    int _lastCmdId = 0;
    int _subscriberCount = 0;
    std::map<int, QPointer<TelemetrySubscriber>> _subscribersByCmdId;
    QList<QPointer<TelemetrySubscriber>> _reconnectSubscribers;
    TelemetryPluginCmdsWrapper _cmdsWrapper;
    // Raised whenever the current attempt or socket is abandoned: late signals and a
    // refresh that ends afterwards are ignored.
    quint64 _attempt = 0;
    QPointer<QWebSocket> _sink;
};

}  // namespace cloud
