/*
 * Accepts loopback connections and pairs each with a second socket to the target port, copying
 * bytes both ways as they arrive. Signals drive it all, so it needs a running event loop.
 */
#include "support/port_relay.h"

#include <QTcpSocket>

namespace support {

PortRelay::PortRelay(quint16 listenPort, quint16 targetPort) : _targetPort(targetPort)
{
    connect(&_server, &QTcpServer::newConnection, this, &PortRelay::_accept);
    _ok = _server.listen(QHostAddress::LocalHost, listenPort);
}

void PortRelay::_accept()
{
    while (QTcpSocket* client = _server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        // Bytes already buffered when readyRead was wired may raise no further signal, so they are
        // fetched once the upstream connects.
        connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // Deleting the client also deletes the upstream socket, its child.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, _targetPort);
    }
}

}  // namespace support
