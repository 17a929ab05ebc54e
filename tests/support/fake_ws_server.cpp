/*
 * Accepts TCP connections on its own listener, or adopts them from another, and sends each down
 * one of three paths in _take(): held unread, upgraded by hand and then ignored, or handed to the
 * QWebSocketServer, which does not listen itself. Sockets that server has upgraded come back
 * through _onWebSocket(), which records their texts and passes them to the handler and _reply().
 * The hang and ignore flags count at the moment a connection is taken, the reply delay at each
 * answer.
 */
#include "support/fake_ws_server.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace support {
namespace {

// The value a server returns for a client's Sec-WebSocket-Key (RFC 6455, 4.2.2).
QByteArray acceptKey(const QByteArray& key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// `name` must be in lower case, since only the line's side is lowered. Trimming also drops the
// '\r' left by splitting on '\n': "Sec-WebSocket-Key: abc\r" gives "abc". A missing header gives
// an empty array.
QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

}  // namespace

FakeWsServer::FakeWsServer() : _server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
{
    // Our own listener, so a connection can be held before the upgrade or upgraded by
    // hand; the others go to the WebSocket server.
    connect(&_tcp, &QTcpServer::newConnection, this, &FakeWsServer::_onTcpConnection);
    connect(&_server, &QWebSocketServer::newConnection, this, &FakeWsServer::_onWebSocket);
    if (!_tcp.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeWsServer: cannot listen on 127.0.0.1");
}

FakeWsServer::~FakeWsServer()
{
    // Done while the lists still exist, because the disconnected handlers that this can trigger
    // use `_clients`.
    dropClients();
    _tcp.close();
}

QUrl FakeWsServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void FakeWsServer::_onTcpConnection()
{
    while (QTcpSocket* socket = _tcp.nextPendingConnection())
        _take(socket);
}

void FakeWsServer::adopt(QTcpSocket* socket)
{
    socket->setParent(this);
    // Same precedence as in _take(), where hanging wins over ignoring: only the hand-made upgrade
    // waits on readyRead and needs the extra signal below.
    const bool ignoring = !_hangHandshakes && _ignorePings;
    _take(socket);
    // The request is already there: no new readyRead will tell of it. (The WebSocket
    // server looks at what a connection already holds by itself.)
    if (ignoring)
        QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
}

void FakeWsServer::_take(QTcpSocket* socket)
{
    if (_hangHandshakes)
        _hung.append(socket);  // read nothing, answer nothing
    else if (_ignorePings)
        _answerUpgradeAndIgnore(socket);
    else
        _server.handleConnection(socket);
}

void FakeWsServer::_onWebSocket()
{
    while (QWebSocket* socket = _server.nextPendingConnection()) {
        _clients.append(socket);
        _opened.append(socket->requestUrl());
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
            _received.append(text);
            Q_EMIT textReceived(text);
            if (_handler) {
                if (auto answer = _handler(text))
                    _reply(socket, *answer);
            }
        });
        // deleteLater() and not delete, because the socket is still emitting this signal.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            _clients.removeAll(socket);
            socket->deleteLater();
        });
        Q_EMIT clientConnected();
    }
}

void FakeWsServer::_reply(QWebSocket* socket, const QString& answer)
{
    if (_replyDelayMs <= 0) {
        socket->sendTextMessage(answer);
        return;
    }
    // The client may leave and its socket be deleted during the delay; the QPointer is then null
    // and the answer is dropped.
    QTimer::singleShot(_replyDelayMs, this, [guard = QPointer<QWebSocket>(socket), answer] {
        if (guard)
            guard->sendTextMessage(answer);
    });
}

void FakeWsServer::_answerUpgradeAndIgnore(QTcpSocket* socket)
{
    _ignoring.append(socket);
    // The request can arrive in several pieces, so the buffer and the flag are shared with the
    // handler and live as long as its connection does.
    auto request = std::make_shared<QByteArray>();
    auto upgraded = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, request, upgraded] {
        const QByteArray bytes = socket->readAll();
        if (*upgraded) {
            _ignoredBytes += bytes.size();
            return;
        }
        request->append(bytes);
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = request->left(end).split('\n');
        // "GET /feed HTTP/1.1" splits into three, the path second; value() gives an empty path
        // when the line is too short.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        _opened.append(url(QString::fromLatin1(requestLine.value(1))));
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
                      + acceptKey(headerValue(lines, "sec-websocket-key")) + "\r\n\r\n");
        *upgraded = true;
        // Bytes past the blank line are already frames. With 200 bytes buffered and the blank line
        // found at 180, 200 - 184 = 16 are counted.
        _ignoredBytes += request->size() - (end + 4);
        Q_EMIT clientConnected();
    });
}

void FakeWsServer::sendToAll(const QString& text)
{
    for (auto* client : _clients)
        client->sendTextMessage(text);
}

void FakeWsServer::sendBinaryToAll(const QByteArray& bytes)
{
    for (auto* client : _clients)
        client->sendBinaryMessage(bytes);
}

void FakeWsServer::sendOversizedToAll(qsizetype bytes)
{
    sendToAll(QString(bytes, QLatin1Char('x')));
}

void FakeWsServer::closeAll(QWebSocketProtocol::CloseCode code, const QString& reason)
{
    for (auto* client : _clients)
        client->close(code, reason);
}

void FakeWsServer::dropClients()
{
    // Walks a copy with `_clients` already emptied, because abort() can emit disconnected, whose
    // handler removes from `_clients` in the middle of the loop.
    const auto clients = _clients;
    _clients.clear();
    for (auto* client : clients) {
        client->abort();
        client->deleteLater();
    }
    for (const auto& sockets : {_hung, _ignoring}) {
        for (const auto& socket : sockets) {
            // Null when the socket was deleted in the meantime.
            if (socket) {
                socket->abort();
                socket->deleteLater();
            }
        }
    }
    _hung.clear();
    _ignoring.clear();
}

}  // namespace support
