#pragma once

// The instrument's own live stream: a WebSocket to "ws://<ip>:<port>/ws" of the
// saved row, used only once "/api/attribute" at the same address names the saved
// instrument. Each text frame becomes one message on messageStream().
//
// connect() opens the socket (4800 ms, on the injected clock), checks the id (a GET
// that ends after 4800 ms without an answer, connecting included), then
// hands on every frame, including those that came during the check. A frame that
// cannot be read is dropped and reported to the unreadable-frame sink (by default
// the console, as the app's handler of uncaught errors prints); the connection
// lives on. A socket error is logged and put on the stream as an error; the peer's
// close ends the stream, after which the holder drops this object. Incoming
// messages past kMaxIncomingMessageBytes close the connection.
//
// Lifetimes: the socket and every wait belong to this object; destroyed meanwhile, a
// running connect() ends with client::Cancelled and touches nothing. UI thread only.

#include "base/json.h"
#include "base/network_settings.h"
#include "instrument/live/base_websocket.h"
#include "model/device.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace client {

class Clock;
class HttpTransport;

class DeviceWebsocket final : public BaseWebsocket {
public:
    static constexpr qint64 kOpenTimeoutMs = 4800;
    static constexpr int kIdentityConnectTimeoutMs = 4800;
    // Larger than any picture frame the instrument sends (about 150 KB).
    static constexpr qint64 kMaxIncomingMessageBytes = 8 * 1024 * 1024;
    // Frames kept while the id is checked; later ones are dropped (an error or the
    // close is always kept).
    static constexpr int kMaxPendingEvents = 64;

    using UnreadableFrameSink = std::function<void(const QString& error)>;

    // The transport, settings and clock outlive this object.
    DeviceWebsocket(Device device, HttpTransport& transport, const SharedNetworkSettings& settings, Clock& clock,
                    UnreadableFrameSink onUnreadableFrame = {});
    ~DeviceWebsocket() override;

    // Throws LiveSocketError for the time-out, an unusable open, an absent or other
    // id; the transport's failure for the GET (the socket stays until dispose);
    // Cancelled when disconnected, disposed or destroyed meanwhile.
    [[nodiscard]] QCoro::Task<> connect() override;
    [[nodiscard]] QCoro::Task<> disconnect() override;
    [[nodiscard]] QCoro::Task<> dispose() override;
    [[nodiscard]] WebSocketMessageStream& messageStream() override { return *_stream; }

    // "ws://<ip>:<port>/ws" of the saved row.
    [[nodiscard]] QString url() const;

    // _parseMessage: one decoded frame into a message, or none when the frame is to
    // be ignored. Throws LiveSocketError or JsonError with the text that reports it.
    [[nodiscard]] static std::optional<WebSocketMessage> parseMessage(const Json& frame);
    // A text frame as it arrives: JSON, an object, then parseMessage.
    [[nodiscard]] static std::optional<WebSocketMessage> parseFrameText(const QString& text);

private:
    void _listen(QWebSocket* socket);
    // The row's address with that scheme and path.
    [[nodiscard]] QUrl _address(const QString& scheme, const QString& path) const;
    // Runs now once subscribed, else keeps it for the subscription; `ending` for the
    // error and the close.
    void _deliver(std::function<void()> event, bool ending = false);
    void _subscribe();
    void _onText(const QString& text);
    void _onError(const QString& error);
    void _disconnectNow();

    Device _device;
    HttpTransport& _transport;
    const SharedNetworkSettings& _settings;
    Clock& _clock;
    UnreadableFrameSink _onUnreadableFrame;
    // Parent of the socket and context of its handlers.
    std::unique_ptr<QObject> _context;
    QPointer<QWebSocket> _socket;
    bool _subscribed = false;
    QList<std::function<void()>> _pending;
    std::unique_ptr<WebSocketMessageStream> _stream;
};

}  // namespace client
