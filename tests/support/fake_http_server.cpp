/*
 * Runs a scripted HTTP/1.1 server on a loopback port, driven by Qt's event loop. Bytes collect per
 * socket in _buffers until a whole request can be cut off; it is then logged, announced and
 * matched to a handler, whose FakeResponse decides whether the reply is written, delayed, held,
 * dropped or never sent. _buffers also registers the live connections: delayed and held replies
 * check it before writing. Slower replies continue through releaseHeld(), sendNextChunks() or the
 * bytesWritten signal. A socket asking for a routed upgrade leaves the server with its request
 * unread.
 */
#include "support/fake_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace support {
namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

}  // namespace

FakeResponse FakeResponse::json(const client::Json& body, int status)
{
    FakeResponse r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = client::json::dump(body);
    return r;
}

FakeResponse FakeResponse::text(QByteArray body, int status, QByteArray contentType)
{
    FakeResponse r;
    r.status = status;
    // An empty type leaves the header out altogether, as the default 404 in _answer() does.
    if (!contentType.isEmpty())
        r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::hang()
{
    FakeResponse r;
    r.fault = Fault::hang;
    return r;
}

FakeResponse FakeResponse::drop()
{
    FakeResponse r;
    r.fault = Fault::drop;
    return r;
}

FakeResponse FakeResponse::huge(qint64 bytes, bool withLength)
{
    FakeResponse r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // Only the size is kept; _stream() makes up the bytes while sending. They are all 'x', so the
    // body is not valid JSON despite its content type.
    r.streamedBytes = bytes;
    r.streamedWithLength = withLength;
    return r;
}

// Works on a copy, as held() and inChunks() do, so one prepared response can be the base of
// several variants and the calls can be chained.
FakeResponse FakeResponse::delayed(int ms) const
{
    FakeResponse r = *this;
    r.delayMs = ms;
    return r;
}

FakeResponse FakeResponse::held() const
{
    FakeResponse r = *this;
    r.fault = Fault::held;
    return r;
}

FakeResponse FakeResponse::inChunks(int bytes) const
{
    FakeResponse r = *this;
    r.chunkBytes = bytes;
    return r;
}

FakeHttpServer::FakeHttpServer()
{
    connect(&_server, &QTcpServer::newConnection, this, &FakeHttpServer::_onConnection);
    // Port 0 lets the system pick a free port, so several servers can run at once; baseUrl()
    // reports the one chosen.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeHttpServer: cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer()
{
    // Done while _buffers still exists, because aborting a socket can run the disconnected slot,
    // which uses it.
    dropConnections();
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    // Replaces the handler in place, so a route registered again keeps its old rank in _find()
    // rather than becoming the newest.
    for (auto& r : _routes) {
        if (r.method == method && r.path == path) {
            r.handler = std::move(handler);
            return;
        }
    }
    _routes.append({method, path, std::move(handler)});
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, FakeResponse response)
{
    route(method, path, [response](const RecordedRequest&) { return response; });
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> out;
    for (const auto& r : _requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

void FakeHttpServer::dropConnections()
{
    // The keys are copied and the map cleared before any abort(), since the disconnected slot
    // removes entries from _buffers and would disturb a loop over it.
    const auto sockets = _buffers.keys();
    _buffers.clear();
    for (auto* socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void FakeHttpServer::_onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (auto* socket = _server.nextPendingConnection()) {
        _buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::_onReadable(QTcpSocket* socket)
{
    auto it = _buffers.find(socket);
    if (it == _buffers.end())
        return;
    // Checked only with an empty buffer, at the start of a request. True means either that the
    // socket was handed over or that its head is incomplete; in both cases the bytes must stay
    // unread.
    if (!_upgrades.isEmpty() && it.value().isEmpty() && _handOverUpgrade(socket))
        return;
    it.value() += socket->readAll();
    RecordedRequest request;
    bool keepAlive = true;
    // One read may hold several requests. The socket is looked up anew each round because a
    // requestReceived slot or a handler may drop the connections, which would leave `it` dangling.
    while (_buffers.contains(socket) && _takeRequest(_buffers[socket], request, keepAlive)) {
        // Logged before it is answered, so a handler finds its own request in the log, and hung or
        // dropped requests are counted too.
        _requests.append(request);
        Q_EMIT requestReceived(request);
        _answer(socket, request, keepAlive);
    }
}

void FakeHttpServer::routeUpgrade(const QString& path, std::function<void(QTcpSocket*)> take)
{
    _upgrades.insert(path, std::move(take));
}

// Looks at a new request without reading it: an upgrade for a routed path leaves this
// server with its bytes unread; an incomplete head waits for the rest.
bool FakeHttpServer::_handOverUpgrade(QTcpSocket* socket)
{
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return true;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Only the path is compared, so a query such as "?a=1" does not prevent a match.
    const QString path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
    bool upgrade = false;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "upgrade")
            upgrade = line.mid(colon + 1).trimmed().toLower() == "websocket";
    }
    const auto take = _upgrades.constFind(path);
    if (!upgrade || take == _upgrades.constEnd())
        return false;
    _buffers.remove(socket);
    // From here on this server neither reads from the socket nor deletes it on disconnect; both
    // pass to the function that takes it.
    QObject::disconnect(socket, nullptr, this, nullptr);
    (*take)(socket);
    return true;
}

bool FakeHttpServer::_takeRequest(QByteArray& buffer, RecordedRequest& request, bool& keepAlive)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // Both early returns leave the buffer, the request and keepAlive untouched, so the call can be
    // repeated when more bytes arrive.
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    RecordedRequest r;
    r.method = start.value(0);
    const QUrl target(QString::fromUtf8(start.value(1)));
    // The path is stored decoded for matching against routes, while the query stays encoded until
    // QUrlQuery has split it; decoding first would turn an escaped "&" into a separator.
    r.path = target.path(QUrl::FullyDecoded);
    r.query = QUrlQuery(target.query(QUrl::FullyEncoded));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and a length of 10, the request is
    // complete at 64 bytes. Without a Content-Length the body counts as empty.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    r.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    // Connections persist unless the client asks for "close", the HTTP/1.1 default.
    keepAlive = r.headers.value("connection").toLower() != "close";
    request = std::move(r);
    return true;
}

const FakeHttpServer::Handler* FakeHttpServer::_find(const RecordedRequest& request) const
{
    for (auto it = _routes.crbegin(); it != _routes.crend(); ++it) {
        if (it->method != "*" && it->method != request.method)
            continue;
        const bool prefix = it->path.endsWith(QLatin1Char('*'));
        if (prefix ? request.path.startsWith(it->path.chopped(1)) : request.path == it->path)
            return &it->handler;
    }
    return nullptr;
}

void FakeHttpServer::_answer(QTcpSocket* socket, const RecordedRequest& request, bool keepAlive)
{
    const Handler* handler = _find(request);
    FakeResponse response;
    if (handler)
        response = (*handler)(request);
    else if (_fallback)
        response = _fallback(request);
    else
        response = FakeResponse::text({}, 404, {});

    // The socket stays open and in _buffers, so the client waits until it gives up or the
    // connections are dropped.
    if (response.fault == FakeResponse::Fault::hang)
        return;
    // The socket may be deleted before a delayed or held reply is sent; the QPointer then reads as
    // null.
    QPointer<QTcpSocket> guard(socket);
    // Comes before the delay is looked at, so a held response ignores delayMs and goes out as soon
    // as releaseHeld() is called.
    if (response.fault == FakeResponse::Fault::held) {
        _held.append({guard, response, keepAlive});
        return;
    }
    auto send = [this, guard, response, keepAlive] {
        // The second test covers a socket that dropConnections() has aborted but that
        // deleteLater() has not destroyed yet.
        if (!guard || !_buffers.contains(guard.data()))
            return;
        if (response.fault == FakeResponse::Fault::drop) {
            // Dropped mid-reply, after the head: a connection that ends before the
            // head is complete makes Qt send the request again (up to three times
            // in all), which a test would count as calls the app never made.
            _buffers.remove(guard.data());
            // Announces 64 body bytes and sends none, so the client sees the connection end inside
            // the body.
            guard->write("HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n");
            guard->disconnectFromHost();
            QObject::connect(guard.data(), &QTcpSocket::disconnected, guard.data(), &QObject::deleteLater);
            return;
        }
        _write(guard.data(), response, keepAlive);
    };
    // With `this` as the timer's context, a pending reply is discarded if the server is destroyed
    // first.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, send);
    else
        send();
}

void FakeHttpServer::releaseHeld()
{
    // The list is emptied first, so a response held during the loop waits for the next release.
    const QList<Pending> held = std::exchange(_held, {});
    for (const auto& pending : held) {
        if (pending.socket && _buffers.contains(pending.socket.data())) {
            FakeResponse response = pending.response;
            response.fault = FakeResponse::Fault::none;
            _write(pending.socket.data(), response, pending.keepAlive);
        }
    }
}

bool FakeHttpServer::sendNextChunks()
{
    // True if at least one reply was still unfinished, so a test can loop until false. A 10-byte
    // body with chunkBytes 4 goes out as 4, 4 and 2 bytes, and the fourth call returns false.
    bool any = false;
    for (auto it = _chunked.begin(); it != _chunked.end();) {
        if (!it->socket) {
            it = _chunked.erase(it);
            continue;
        }
        const QByteArray chunk = it->response.body.mid(it->sent, it->response.chunkBytes);
        it->socket->write(chunk);
        it->sent += chunk.size();
        any = true;
        if (it->sent >= it->response.body.size()) {
            if (!it->keepAlive)
                it->socket->disconnectFromHost();
            it = _chunked.erase(it);
        } else {
            ++it;
        }
    }
    return any;
}

void FakeHttpServer::_write(QTcpSocket* socket, const FakeResponse& response, bool keepAlive)
{
    const bool streamed = response.streamedBytes > 0;
    // Without a Content-Length, closing the connection is the only way to mark the end of the
    // body, so it overrides keep-alive.
    const bool closeAtEnd = !keepAlive || (streamed && !response.streamedWithLength);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + (response.statusText.isEmpty() ? reasonPhrase(response.status) : response.statusText) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (!streamed || response.streamedWithLength)
        out += "Content-Length: " + QByteArray::number(streamed ? response.streamedBytes : response.body.size()) + "\r\n";
    out += closeAtEnd ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (streamed) {
        socket->write(out);
        _stream(socket, response.streamedBytes, closeAtEnd);
        return;
    }
    if (response.chunkBytes > 0) {
        socket->write(out);
        // The head has already announced the full body length, so the client keeps waiting while
        // sendNextChunks() delivers the body piece by piece.
        _chunked.append({QPointer<QTcpSocket>(socket), response, !closeAtEnd, 0});
        return;
    }
    socket->write(out + response.body);
    // disconnectFromHost() first sends what is still queued, so the reply is not cut short.
    if (closeAtEnd)
        socket->disconnectFromHost();
}

void FakeHttpServer::_stream(QTcpSocket* socket, qint64 left, bool closeAtEnd)
{
    // Writes while the socket drains, so the made-up body is never held at once.
    static constexpr qint64 kChunk = 64 * 1024;
    // Shared because connect() stores its own copy of the lambda; the direct call below and the
    // signal must count down the same number.
    auto remaining = std::make_shared<qint64>(left);
    auto feed = [this, guard = QPointer<QTcpSocket>(socket), remaining, closeAtEnd] {
        // The connection to bytesWritten outlasts the body, so on a kept-alive socket this turns
        // the calls caused by later replies into no-ops.
        if (!guard || *remaining <= 0)
            return;
        // Fills up while less than 256 KiB is queued, so the queue stays below 320 KiB whatever
        // the body size; each bytesWritten tops it up again.
        while (*remaining > 0 && guard->bytesToWrite() < 4 * kChunk) {
            const qint64 n = std::min(kChunk, *remaining);
            guard->write(QByteArray(static_cast<qsizetype>(n), 'x'));
            *remaining -= n;
            _streamedWritten += n;
        }
        if (*remaining <= 0 && closeAtEnd)
            guard->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, feed);
    feed();
}

}  // namespace support
