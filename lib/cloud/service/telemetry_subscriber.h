#pragma once

// One subscription of the telemetry WebSocket: its one command and its streams, as
// signals. Each data signal is one stream; connectionFailed is the error event of
// all six data streams (once per connection, "WebSocket connection closed" and the
// like); reconnected comes just before the subscription is sent again on a new
// connection; closed is the end of every stream.
//
// The caller that builds a subscriber owns it and calls unsubscribe() when done; one
// destroyed without it is unsubscribed then, silently. The service keeps it only
// while it is registered or remembered for a reconnection. UI thread only.

#include "cloud/model/entity_id.h"
#include "cloud/service/telemetry_commands.h"
#include "cloud/service/telemetry_updates.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace cloud {

class TelemetryWebsocketService;

class TelemetrySubscriber final : public QObject {
    Q_OBJECT
public:
    // "LATEST_TELEMETRY" builds a time-series subscription; otherwise `type` must
    // name an attribute scope (any case), else JsonError("No element") and nothing
    // is built. Nothing is sent before subscribe().
    [[nodiscard]] static std::unique_ptr<TelemetrySubscriber>
    createEntityAttributesSubscription(const QString& type, const EntityId& entityId, const QStringList& keys,
                                       TelemetryWebsocketService& service);

    TelemetrySubscriber(TelemetryWebsocketService& service, SubscriptionCmd command);
    ~TelemetrySubscriber() override;

    void subscribe();
    // Unsubscribes (sent when the service is active) and closes every stream.
    void unsubscribe();

    [[nodiscard]] QList<SubscriptionCmd>& commands() { return _commands; }
    [[nodiscard]] const QList<SubscriptionCmd>& commands() const { return _commands; }
    [[nodiscard]] const std::optional<NotificationsUpdate>& lastNotificationsUpdate() const
    {
        return _lastNotificationsUpdate;
    }
    [[nodiscard]] bool isClosed() const { return _closed; }

    // Called by the service only.
    void onData(SubscriptionUpdate update);
    void onCmdUpdate(const WebsocketDataMsg& update);
    void onConnectionError(const QString& error);
    void onReconnected();

Q_SIGNALS:
    void dataReceived(const cloud::SubscriptionUpdate& update);
    void entityDataReceived(const cloud::EntityDataUpdate& update);
    void alarmDataReceived(const cloud::AlarmDataUpdate& update);
    void entityCountReceived(const cloud::EntityCountUpdate& update);
    void notificationCountReceived(const cloud::NotificationCountUpdate& update);
    void notificationsReceived(const cloud::NotificationsUpdate& update);
    void connectionFailed(const QString& error);
    void reconnected();
    void closed();

private:
    void _onNotifications(NotificationsUpdate update);
    void _close();

    QPointer<TelemetryWebsocketService> _service;
    QList<SubscriptionCmd> _commands;
    std::optional<NotificationsUpdate> _lastNotificationsUpdate;
    bool _closed = false;
};

}  // namespace cloud
