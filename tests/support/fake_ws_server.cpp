#include "support/fake_ws_server.h"

#include <QWebSocket>

namespace support {

FakeWsServer::FakeWsServer() : _server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
{
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeWsServer: cannot listen on 127.0.0.1");
    connect(&_server, &QWebSocketServer::newConnection, this, [this] {
        while (auto* socket = _server.nextPendingConnection()) {
            _clients.append(socket);
            _opened.append(socket->requestUrl());
            connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
                _received.append(text);
                Q_EMIT textReceived(text);
                if (_handler) {
                    if (auto answer = _handler(text))
                        socket->sendTextMessage(*answer);
                }
            });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                _clients.removeAll(socket);
                socket->deleteLater();
            });
            Q_EMIT clientConnected();
        }
    });
}

FakeWsServer::~FakeWsServer()
{
    dropClients();
    _server.close();
}

QUrl FakeWsServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void FakeWsServer::sendToAll(const QString& text)
{
    for (auto* client : _clients)
        client->sendTextMessage(text);
}

void FakeWsServer::dropClients()
{
    const auto clients = _clients;
    _clients.clear();
    for (auto* client : clients) {
        client->abort();
        client->deleteLater();
    }
}

}  // namespace support
