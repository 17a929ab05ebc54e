#pragma once

// A WebSocket server on 127.0.0.1, port chosen by the system. It records the
// address each client opened and every text it sent, can answer each text through
// a handler, push texts to all clients and drop them.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>
#include <optional>

class QWebSocket;

namespace support {

class FakeWsServer final : public QObject {
    Q_OBJECT
public:
    // Answer to one received text, or nullopt for none.
    using Handler = std::function<std::optional<QString>(const QString& text)>;

    FakeWsServer();
    ~FakeWsServer() override;

    [[nodiscard]] quint16 port() const { return _server.serverPort(); }
    [[nodiscard]] QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    void onText(Handler handler) { _handler = std::move(handler); }
    void sendToAll(const QString& text);
    void dropClients();

    [[nodiscard]] int clientCount() const { return static_cast<int>(_clients.size()); }
    [[nodiscard]] const QList<QUrl>& openedUrls() const { return _opened; }
    [[nodiscard]] const QStringList& received() const { return _received; }

Q_SIGNALS:
    void clientConnected();
    void textReceived(const QString& text);

private:
    QWebSocketServer _server;
    QList<QWebSocket*> _clients;
    QList<QUrl> _opened;
    QStringList _received;
    Handler _handler;
};

}  // namespace support
