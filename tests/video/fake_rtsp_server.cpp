/*
 * Accepts RTSP connections on loopback and answers their requests from a fixed script, logging
 * them as they are answered. Bytes go from a socket's readyRead into _read, which cuts complete
 * requests out of that socket's buffer and writes back whatever _answer makes of the header block.
 * The mode given at construction decides whether anything is read at all and which transport a
 * SETUP may name. The request log and the connection count are shared by all connections.
 */
#include "video/fake_rtsp_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace support {
namespace {

QByteArray header(const QByteArray& head, const QByteArray& name)
{
    // Splitting at '\n' leaves a '\r' at the end of a line, which trimmed() removes from the
    // value.
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    // An absent header gives an empty array, which toInt() turns into 0, so a request without
    // Content-Length counts as having no body.
    return {};
}

const QByteArray kSdp = "v=0\r\n"
                        "o=- 0 0 IN IP4 127.0.0.1\r\n"
                        "s=camera\r\n"
                        "c=IN IP4 127.0.0.1\r\n"
                        "t=0 0\r\n"
                        "m=video 0 RTP/AVP 96\r\n"
                        "a=rtpmap:96 H264/90000\r\n"
                        "a=control:track1\r\n";

}  // namespace

FakeRtspServer::FakeRtspServer(Speaks speaks, QObject* parent)
    : QObject(parent), _speaks(speaks), _server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; url() reads the real one back.
    _server->listen(QHostAddress::LocalHost, 0);
    connect(_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained until it
        // gives null.
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            ++_connections;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (_speaks != Speaks::nothing)
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        }
    });
}

QString FakeRtspServer::url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/live").arg(_server->serverPort());
}

void FakeRtspServer::_read(QTcpSocket* socket)
{
    // A request may arrive in pieces. The unfinished rest waits in a property of the socket, so
    // connections never mix their bytes.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        const int body = header(head, "Content-Length").toInt();
        // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a body of 20, nothing
        // is answered before 124 bytes are there.
        if (buffer.size() < end + 4 + body)
            break;
        buffer.remove(0, end + 4 + body);
        socket->write(_answer(head));
    }
    socket->setProperty("buffer", buffer);
}

QByteArray FakeRtspServer::_answer(const QByteArray& head)
{
    const QByteArray method = head.left(head.indexOf(' '));
    const QByteArray ok = "RTSP/1.0 200 OK\r\nCSeq: " + header(head, "CSeq") + "\r\n";
    if (method == "OPTIONS") {
        _requests << method;
        return ok + "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
    }
    if (method == "DESCRIBE") {
        _requests << method;
        return ok + "Content-Base: " + url().toUtf8() + "/\r\nContent-Type: application/sdp\r\nContent-Length: "
               + QByteArray::number(kSdp.size()) + "\r\n\r\n" + kSdp;
    }
    if (method == "SETUP") {
        const QByteArray transport = header(head, "Transport");
        const bool tcp = transport.contains("RTP/AVP/TCP");
        // Logged before the transport is judged, so a refused SETUP is in requests() too.
        _requests << (tcp ? "SETUP tcp" : "SETUP udp");
        // True when the request and the mode disagree: UDP asked of tcpOnly, or TCP asked of
        // udpOnly.
        if (tcp != (_speaks == Speaks::tcpOnly))
            return "RTSP/1.0 461 Unsupported transport\r\nCSeq: " + header(head, "CSeq") + "\r\n\r\n";
        // UDP: ports nobody listens on, so the pictures never come.
        return ok + "Transport: " + transport + (tcp ? "" : ";server_port=40000-40001") + "\r\nSession: 4711\r\n\r\n";
    }
    _requests << method;
    return ok + "Session: 4711\r\n\r\n";
}

}  // namespace support
