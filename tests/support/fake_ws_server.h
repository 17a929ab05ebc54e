#pragma once

// A WebSocket server on 127.0.0.1, port chosen by the system. It records the
// address each client opened and every text it sent, can answer each text through
// a handler, push texts to all clients, close them with a code and drop them.
//
// Faults, each for the connections opened after it is set:
//   hangHandshakes   the TCP connection is accepted, the upgrade is never answered
//   ignorePings      the upgrade is answered, then every frame is read and ignored:
//                    no pong, no reply, no answer to a close
//   setReplyDelay    the handler's answers leave that many ms late
// and, for clients already open, sendOversizedToAll (one text of the given size) and
// closeAll (a close frame with a code and a reason).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include <functional>
#include <optional>

class QTcpSocket;
class QWebSocket;

namespace support {

class FakeWsServer final : public QObject {
    Q_OBJECT
public:
    // Answer to one received text, or nullopt for none.
    using Handler = std::function<std::optional<QString>(const QString& text)>;

    FakeWsServer();
    ~FakeWsServer() override;

    [[nodiscard]] quint16 port() const { return _tcp.serverPort(); }
    [[nodiscard]] QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    void onText(Handler handler) { _handler = std::move(handler); }
    // Takes a connection another listener accepted, its upgrade request not yet read
    // (FakeHttpServer::routeUpgrade), under the same faults as its own.
    void adopt(QTcpSocket* socket);
    void sendToAll(const QString& text);
    void sendBinaryToAll(const QByteArray& bytes);
    // One text message of `bytes` characters ("x…"), past a client's size cap.
    void sendOversizedToAll(qsizetype bytes);
    void closeAll(QWebSocketProtocol::CloseCode code, const QString& reason = QString());
    // Ends every connection at once, hung and ignoring ones included, with no close frame.
    void dropClients();

    void hangHandshakes(bool on = true) { _hangHandshakes = on; }
    void ignorePings(bool on = true) { _ignorePings = on; }
    void setReplyDelay(int ms) { _replyDelayMs = ms; }

    [[nodiscard]] int clientCount() const { return static_cast<int>(_clients.size()); }
    // Connections held by hangHandshakes, and bytes swallowed by ignorePings
    // connections after their upgrade.
    [[nodiscard]] int hungHandshakes() const { return static_cast<int>(_hung.size()); }
    [[nodiscard]] qint64 ignoredBytes() const { return _ignoredBytes; }
    [[nodiscard]] const QList<QUrl>& openedUrls() const { return _opened; }
    [[nodiscard]] const QStringList& received() const { return _received; }

Q_SIGNALS:
    void clientConnected();
    void textReceived(const QString& text);

private:
    void _onTcpConnection();
    void _take(QTcpSocket* socket);
    void _onWebSocket();
    void _answerUpgradeAndIgnore(QTcpSocket* socket);
    void _reply(QWebSocket* socket, const QString& answer);

    QTcpServer _tcp;
    QWebSocketServer _server;
    QList<QWebSocket*> _clients;
    QList<QPointer<QTcpSocket>> _hung;     // hangHandshakes
    QList<QPointer<QTcpSocket>> _ignoring; // ignorePings
    QList<QUrl> _opened;
    QStringList _received;
    Handler _handler;
    bool _hangHandshakes = false;
    bool _ignorePings = false;
    int _replyDelayMs = 0;
    qint64 _ignoredBytes = 0;
};

}  // namespace support
