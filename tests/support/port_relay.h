#pragma once

// Listens on 127.0.0.1 at a chosen port and relays every connection, byte for byte,
// to another loopback port. The fakes' servers pick their own ports; the fake
// programs put one of these in front so a user can name the port.

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace support {

class PortRelay final : public QObject {
public:
    PortRelay(quint16 listenPort, quint16 targetPort);

    [[nodiscard]] bool ok() const { return _ok; }
    // The port listened on (the system's choice for 0).
    [[nodiscard]] quint16 port() const { return _server.serverPort(); }
    [[nodiscard]] QString error() const { return _server.errorString(); }

private:
    void _accept();

    QTcpServer _server;
    quint16 _targetPort;
    bool _ok = false;
};

}  // namespace support
