/*
 * Opens a WebSocket to an instrument and lets its messages through only once the instrument has
 * reported the expected id. connect() opens the socket, asks for the id over HTTP and, on a match,
 * calls _subscribe(). Until then _deliver() queues events in _pending; afterwards it runs them at
 * once. _disconnectNow() resets the shared state (_socket, _subscribed, _pending) and runs at the
 * start of connect(), on a failed open or id check, and in disconnect() and dispose().
 */
#include "instrument/live/device_websocket.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/text_form.h"
#include "instrument/instrument_address.h"
#include "instrument/live/live_socket_error.h"
#include "model/reported_device_id.h"

#include <QNetworkProxy>
#include <QUrl>
#include <QWebSocket>

#include <exception>
#include <utility>

namespace client {
namespace {

// How the open ended, as the wait sees it.
struct OpenOutcome {
    // Set by the first signal; later ones are ignored, so an error keeps its text when
    // disconnected follows.
    bool settled = false;
    bool open = false;
    QString error;
};

}  // namespace

// _context is the parent of the sockets and the receiver of their signals, so its end deletes them
// and cuts the lambdas that capture this. An empty sink is replaced by consolePrint, so the sink
// can be called unchecked.
DeviceWebsocket::DeviceWebsocket(Device device, HttpTransport& transport, const SharedNetworkSettings& settings,
                                 Clock& clock, UnreadableFrameSink onUnreadableFrame)
    : _device(std::move(device)),
      _transport(transport),
      _settings(settings),
      _clock(clock),
      _onUnreadableFrame(onUnreadableFrame ? std::move(onUnreadableFrame) : UnreadableFrameSink(&consolePrint)),
      _context(std::make_unique<QObject>()),
      _stream(std::make_unique<WebSocketMessageStream>())
{
}

DeviceWebsocket::~DeviceWebsocket() = default;

QString DeviceWebsocket::url() const
{
    return _address(QStringLiteral("ws"), QStringLiteral("/ws")).toString();
}

QCoro::Task<> DeviceWebsocket::connect()
{
    _disconnectNow();
    const QString address = url();
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, _context.get());
    // Instruments sit on the local network or the hotspot: never through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    _socket = socket;
    const QPointer<QWebSocket> guard(socket);
    // Listening starts before open(), so early frames and errors are queued, not lost.
    _listen(socket);

    // The wait ends when `wake` goes: deleted later from the socket's signals, so the
    // coroutine never resumes inside one of them; or with the socket itself.
    auto outcome = std::make_shared<OpenOutcome>();
    auto* wake = new QObject(socket);
    const auto settle = [outcome, wake](bool open, QString error) {
        if (outcome->settled)
            return;
        *outcome = OpenOutcome{true, open, std::move(error)};
        wake->deleteLater();
    };
    QObject::connect(socket, &QWebSocket::connected, wake, [settle] { settle(true, QString()); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), wake,
                     [settle, socket](QAbstractSocket::SocketError) { settle(false, socket->errorString()); });
    QObject::connect(socket, &QWebSocket::disconnected, wake, [settle, socket] { settle(false, socket->errorString()); });
    const QUrl target = _address(QStringLiteral("ws"), QStringLiteral("/ws"));
    socket->open(target);
    // Cancellation is the normal way on: a connected or failed socket deletes wake, which ends the
    // sleep with Cancelled and leaves outcome settled. A sleep that runs its full length is the
    // time-out. In the catch, guard is tested first because a null one can mean that this object
    // is gone, and _socket must not be read then.
    bool timedOut = false;
    try {
        co_await _clock.sleep(kOpenTimeoutMs, wake);
        timedOut = true;
    } catch (const Cancelled&) {
        // This object went away (its socket first), or the socket was disconnected.
        if (!guard || !outcome->settled || _socket != guard)
            throw;
    }
    // A failed open is told by exception only: _disconnectNow() drops the queued error and close,
    // so they never reach the stream.
    if (timedOut || !outcome->open) {
        _disconnectNow();
        if (timedOut)
            throw LiveSocketError(QStringLiteral("WebSocket连接超时: ") + address);
        throw LiveSocketError(address + QStringLiteral(": ") + outcome->error);
    }

    OutgoingRequest request;
    request.url = _address(QStringLiteral("http"), QStringLiteral("/api/attribute"));
    HttpPolicy policy = instrumentPolicy(_settings.get());
    policy.connectTimeoutMs = kIdentityConnectTimeoutMs;
    // A GET without a body gives no sign of its connection, so only the reply time-out
    // could end one that never connects: it is held to the same limit.
    policy.replyTimeoutMs = kIdentityConnectTimeoutMs;
    const HttpReply reply = co_await _transport.send(std::move(request), policy, socket);
    if (_socket != guard)
        throw Cancelled();  // disconnected meanwhile; the socket is only waiting for its deletion
    const std::optional<QString> found = reportedDeviceId(reply.body);
    if (!found) {
        _disconnectNow();
        throw LiveSocketError(QStringLiteral("验证设备id失败,为避免损坏数据,断开连接"));
    }
    if (*found != _device.deviceId) {
        _disconnectNow();
        throw LiveSocketError(QStringLiteral("设备id对不上,为避免损坏数据,断开连接,期望的设备id: ") + _device.deviceId
                              + QStringLiteral(",实际连接的设备id: ") + *found);
    }
    _subscribe();
}

QUrl DeviceWebsocket::_address(const QString& scheme, const QString& path) const
{
    return instrumentUrl(scheme, _device.ipAddress.value_or(QString()), _device.port.value_or(0), path);
}

// Events copy what they need, since a queued one runs after its signal has returned. An error or
// close is marked as ending, which exempts it from the queue's cap.
void DeviceWebsocket::_listen(QWebSocket* socket)
{
    QObject* context = _context.get();
    QObject::connect(socket, &QWebSocket::textMessageReceived, context,
                     [this](const QString& text) { _deliver([this, text] { _onText(text); }); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, context, [this](const QByteArray&) {
        _deliver([this] { _onUnreadableFrame(QStringLiteral("DeviceWebsocket: not a text frame")); });
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), context, [this, socket](QAbstractSocket::SocketError) {
        const QString error = socket->errorString();
        _deliver([this, error] { _onError(error); }, true);
    });
    QObject::connect(socket, &QWebSocket::disconnected, context, [this] { _deliver([this] { _stream->close(); }, true); });
}

void DeviceWebsocket::_deliver(std::function<void()> event, bool ending)
{
    if (_subscribed) {
        event();
        return;
    }
    // Frames past the cap go; an error or the close never does, or the stream would
    // never end.
    if (ending || _pending.size() < kMaxPendingEvents)
        _pending.append(std::move(event));
}

void DeviceWebsocket::_subscribe()
{
    // Set before the replay, so an event arriving from now on is not queued. The queue is moved
    // out first because a listener may disconnect, which clears _pending during the loop.
    _subscribed = true;
    const auto pending = std::exchange(_pending, {});
    for (const auto& event : pending) {
        if (!_subscribed)
            return;  // a listener disconnected meanwhile
        event();
    }
}

// A frame that parses to nothing is dropped silently; a std::exception goes to the sink, so one
// bad frame neither ends the stream nor throws into the socket's signal.
void DeviceWebsocket::_onText(const QString& text)
{
    try {
        if (auto message = parseFrameText(text))
            _stream->add(*message);
    } catch (const std::exception& e) {
        _onUnreadableFrame(QString::fromUtf8(e.what()));
    }
}

void DeviceWebsocket::_onError(const QString& error)
{
    debugLog(QStringLiteral("DeviceWebsocket error: ") + error);
    _stream->addError(error);
}

void DeviceWebsocket::_disconnectNow()
{
    _subscribed = false;
    _pending.clear();
    QWebSocket* socket = _socket.data();
    _socket.clear();
    if (!socket)
        return;
    // The listeners are cut before close(), whose disconnected signal could otherwise queue a
    // stream close for the next connection to replay. Deletion is put off because this may run
    // inside one of the socket's own signals.
    QObject::disconnect(socket, nullptr, _context.get(), nullptr);
    socket->close();
    socket->deleteLater();
}

QCoro::Task<> DeviceWebsocket::disconnect()
{
    _disconnectNow();
    co_return;
}

// Unlike disconnect(), which leaves the stream open for another connect(), this ends it, after the
// socket's listeners are cut.
QCoro::Task<> DeviceWebsocket::dispose()
{
    _disconnectNow();
    _stream->close();
    co_return;
}

}  // namespace client
