#pragma once

// The platform's telemetry WebSocket "/api/ws" on FakeCloud's own port. The first
// frame of a connection must carry "authCmd" with an access token the fake issued
// and that has not expired, else the connection is closed with 1008 ("Auth cmd is
// missing", "Invalid token"); the authentication is acknowledged. Each subscription
// command is answered with the entity's latest points of its keys (time-series
// values as texts, keys without points left out); an unsubscription ends it.
// pushTelemetry() stores a point and sends it to every subscription of its key.
//
// State is kept for the connection opened last: the client under test holds one.
// Faults come from the server itself (server()): hangHandshakes, ignorePings,
// closeAll, dropClients, sendOversizedToAll.

#include "base/json.h"
#include "support/fake_ws_server.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace support {

class FakeCloud;

class FakeCloudWs final {
public:
    explicit FakeCloudWs(FakeCloud& cloud);

    [[nodiscard]] FakeWsServer& server() { return _server; }
    [[nodiscard]] int clientCount() const { return _server.clientCount(); }
    // Connections opened, in order.
    [[nodiscard]] const QList<QUrl>& openedUrls() const { return _server.openedUrls(); }
    // Every text frame received, decoded (null for one that is not JSON).
    [[nodiscard]] QList<client::Json> frames() const;
    // The tokens of the accepted authentications, in order.
    [[nodiscard]] const QStringList& authTokens() const { return _authTokens; }

    struct Subscription {
        int cmdId = 0;
        QString entityType;
        QString entityId;
        QStringList keys;
    };
    // The live subscriptions of the current connection, in the order made; none
    // while no client is connected.
    [[nodiscard]] const QList<Subscription>& subscriptions() const;

    // Acknowledge authentications with {"cmdId": 0, "success": true}.
    bool ackAuth = true;

    // Stores the point (FakeCloud::addPoint) and sends
    // {"subscriptionId", "errorCode": 0, "errorMsg": null, "data": {key: [[ts, text]]}}
    // to every subscription of that entity and key.
    void pushTelemetry(const QString& entityType, const QString& entityId, const QString& key, qint64 ts,
                       const client::Json& value);
    // One frame to every open client.
    void push(const client::Json& frame);

private:
    void _onConnected();
    void _onText(const QString& text);
    void _subscribe(const client::Json& cmd);
    [[nodiscard]] client::Json _latest(const Subscription& subscription) const;

    FakeCloud& _cloud;
    FakeWsServer _server;
    bool _authenticated = false;
    QStringList _authTokens;
    QList<Subscription> _subscriptions;
};

}  // namespace support
