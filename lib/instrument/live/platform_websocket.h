#pragma once

// The cloud live stream of an open instrument: a latest-telemetry subscription of its
// cloud device for "displacement", "wyChildId", "wyParentId", "cruiseMeasureState",
// "image" and "Event", each update mapped onto the live messages.
//
// Per update: an error code other than 0 with an error text is logged and put on the
// stream as an error. Otherwise a displacement, a status, a picture and an event are
// each read in a guard of their own; an event message ends the update. An update in
// which nothing was recognised is logged with its keys under a per-connection count.
// A failure of the subscription's stream is logged and put on the stream as an
// error; its end ends this stream. connect() returns once subscribed, without
// waiting for the platform. UI thread only.

#include "instrument/live/base_websocket.h"
#include "instrument/live/telemetry_subscription.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace client {

class LoginState;

class PlatformWebsocket final : public BaseWebsocket {
public:
    // The subscription keys, in this order.
    [[nodiscard]] static const QStringList& subscriptionKeys();

    // The subscriptions and the login state outlive this object.
    PlatformWebsocket(QString entityUuid, TelemetrySubscriptions& subscriptions, const LoginState& login);
    ~PlatformWebsocket() override;

    // Throws LiveSocketError "PlatformWebsocket: deviceUuid is empty" or
    // "PlatformWebsocket: not authenticated".
    [[nodiscard]] QCoro::Task<> connect() override;
    [[nodiscard]] QCoro::Task<> disconnect() override;
    [[nodiscard]] QCoro::Task<> dispose() override;
    [[nodiscard]] WebSocketMessageStream& messageStream() override { return *_stream; }

    [[nodiscard]] const QString& entityUuid() const { return _entityUuid; }

    // Connection failures, counted by the connection holder.
    int failureCount = 0;

private:
    void _onUpdate(const TelemetryUpdate& update);
    // Each adds what it recognised and says whether it recognised anything.
    bool _mapDisplacement(const TelemetryUpdate& update);
    bool _mapStatus(const TelemetryUpdate& update);
    bool _mapImage(const TelemetryUpdate& update);
    bool _mapEvent(const TelemetryUpdate& update);
    void _logUnrecognised(const TelemetryUpdate& update);
    void _disconnectNow();

    QString _entityUuid;
    TelemetrySubscriptions& _subscriptions;
    const LoginState& _login;
    // Context of the handlers on the subscriber: gone with them, nothing more arrives.
    std::unique_ptr<QObject> _context;
    std::unique_ptr<TelemetrySubscription> _subscriber;
    int _unrecognised = 0;
    std::unique_ptr<WebSocketMessageStream> _stream;
};

}  // namespace client
