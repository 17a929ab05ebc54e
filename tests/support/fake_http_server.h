#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1, port chosen by the system. Routes answer
// with canned or computed responses; every request is recorded. Faults: a delay, a
// hang (never answers), a held answer (sent when the test releases it), a connection
// dropped mid-reply, any body and any status text, a huge body made up as it is sent (with
// or without its length), and a body sent one chunk per sendNextChunks().

#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace support {

struct RecordedRequest {
    QByteArray method;
    QString path;      // without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    [[nodiscard]] client::Json json() const { return client::json::parse(body); }
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct FakeResponse {
    enum class Fault { none, hang, drop, held };

    int status = 200;
    QByteArray statusText;  // empty: the usual text for the status
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    Fault fault = Fault::none;
    // A body of this many bytes made up while it is sent, never held in memory
    // (`body` is ignored); without its length the connection closes at its end.
    qint64 streamedBytes = 0;
    bool streamedWithLength = true;
    // The body in chunks of this size, one per FakeHttpServer::sendNextChunks().
    int chunkBytes = 0;

    static FakeResponse json(const client::Json& body, int status = 200);
    static FakeResponse text(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    static FakeResponse hang();
    static FakeResponse drop();
    // A JSON reply `bytes` long that never fits in memory at once.
    static FakeResponse huge(qint64 bytes, bool withLength = true);
    FakeResponse delayed(int ms) const;
    // Answered only at FakeHttpServer::releaseHeld().
    FakeResponse held() const;
    FakeResponse inChunks(int bytes) const;
};

class FakeHttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    FakeHttpServer();
    ~FakeHttpServer() override;

    [[nodiscard]] quint16 port() const { return _server.serverPort(); }
    [[nodiscard]] QUrl baseUrl() const;  // http://127.0.0.1:<port>

    // `path` matches exactly, or as a prefix when it ends with "*". Method "*" is any.
    // A later route for the same method and path replaces the earlier one.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, FakeResponse response);
    // Answers requests no route matches (default: 404 with an empty body).
    void setFallback(Handler handler) { _fallback = std::move(handler); }
    // Hands a WebSocket upgrade request for `path` to `take` with the request still
    // unread on the socket, so a WebSocket server on the same port can answer it.
    void routeUpgrade(const QString& path, std::function<void(QTcpSocket*)> take);

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return _requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { _requests.clear(); }

    // Closes every open connection, hung ones included.
    void dropConnections();
    // Sends every held answer.
    void releaseHeld();
    // Answers held so far: a release before the request came would miss it.
    [[nodiscard]] qsizetype heldCount() const { return _held.size(); }
    // Sends the next chunk of every answer sent in chunks; false when none is left.
    bool sendNextChunks();
    // Body bytes written so far for streamed answers, over all connections.
    [[nodiscard]] qint64 streamedBytesWritten() const { return _streamedWritten; }

Q_SIGNALS:
    void requestReceived(const support::RecordedRequest& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };

    void _onConnection();
    void _onReadable(QTcpSocket* socket);
    bool _handOverUpgrade(QTcpSocket* socket);
    bool _takeRequest(QByteArray& buffer, RecordedRequest& request, bool& keepAlive);
    void _answer(QTcpSocket* socket, const RecordedRequest& request, bool keepAlive);
    void _write(QTcpSocket* socket, const FakeResponse& response, bool keepAlive);
    void _stream(QTcpSocket* socket, qint64 left, bool closeAtEnd);
    [[nodiscard]] const Handler* _find(const RecordedRequest& request) const;

    struct Pending {
        QPointer<QTcpSocket> socket;
        FakeResponse response;
        bool keepAlive = true;
        qsizetype sent = 0;  // chunked answers: body bytes sent
    };

    QTcpServer _server;
    QList<Route> _routes;
    Handler _fallback;
    QMap<QString, std::function<void(QTcpSocket*)>> _upgrades;
    QList<RecordedRequest> _requests;
    QMap<QTcpSocket*, QByteArray> _buffers;
    QList<Pending> _held;
    QList<Pending> _chunked;
    qint64 _streamedWritten = 0;
};

}  // namespace support
