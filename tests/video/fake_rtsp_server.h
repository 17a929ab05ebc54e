#pragma once

// A camera's RTSP server on 127.0.0.1, port 0, as far as the talk before the
// pictures: it answers OPTIONS, DESCRIBE (one H.264 track), SETUP for the transports
// it speaks (461 for the others), PLAY and TEARDOWN, and then sends nothing. Silent,
// it accepts the connection and never answers.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace support {

class FakeRtspServer final : public QObject {
public:
    enum class Speaks { nothing, udpOnly, tcpOnly };

    explicit FakeRtspServer(Speaks speaks, QObject* parent = nullptr);

    [[nodiscard]] QString url() const;
    [[nodiscard]] int connections() const { return _connections; }
    // "METHOD" per request in order; a SETUP as "SETUP udp" or "SETUP tcp".
    [[nodiscard]] const QList<QByteArray>& requests() const { return _requests; }

private:
    void _read(QTcpSocket* socket);
    [[nodiscard]] QByteArray _answer(const QByteArray& head);

    Speaks _speaks;
    QTcpServer* _server;
    int _connections = 0;
    QList<QByteArray> _requests;
};

}  // namespace support
