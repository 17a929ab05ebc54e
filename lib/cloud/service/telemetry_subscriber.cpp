/*
 * Ties one subscription to the shared WebSocket service and passes its answers on as Qt signals.
 * subscribe() hands the commands to the service, which numbers them in place; onData later uses
 * that number to find the command an update answers. Once closed, a subscriber cannot be
 * subscribed again.
 */
#include "cloud/service/telemetry_subscriber.h"

#include "cloud/model/enum_names.h"
#include "cloud/service/telemetry_websocket_service.h"

#include <array>

namespace cloud {

namespace {

constexpr std::array<const char*, 3> kScopeNames{"CLIENT_SCOPE", "SERVER_SCOPE", "SHARED_SCOPE"};

}  // namespace

std::unique_ptr<TelemetrySubscriber> TelemetrySubscriber::createEntityAttributesSubscription(
    const QString& type, const EntityId& entityId, const QStringList& keys, TelemetryWebsocketService& service)
{
    SubscriptionCmd command;
    if (type == QLatin1String(kLatestTelemetry)) {
        command = SubscriptionCmd::timeseries(entityId.entityType(), entityId.id(), keys);
    } else {
        const auto scope = enumFromName<AttributeScope>(type.toUpper(), kScopeNames);
        command = SubscriptionCmd::attributes(scope, entityId.entityType(), entityId.id(), keys);
    }
    return std::make_unique<TelemetrySubscriber>(service, std::move(command));
}

TelemetrySubscriber::TelemetrySubscriber(TelemetryWebsocketService& service, SubscriptionCmd command)
    : _service(&service), _commands{std::move(command)}
{
}

TelemetrySubscriber::~TelemetrySubscriber()
{
    if (_service) {
        // The unsubscribe commands are queued first, while the routes still exist. _forget then
        // removes whatever still points here, for instance when the service is inactive and
        // unsubscribe returned early.
        if (!_closed)
            _service->unsubscribe(*this);
        _service->_forget(*this);
    }
}

void TelemetrySubscriber::subscribe()
{
    if (_service && !_closed)
        _service->subscribe(*this);
}

void TelemetrySubscriber::unsubscribe()
{
    if (_closed)
        return;
    if (_service)
        _service->unsubscribe(*this);
    _close();
}

void TelemetrySubscriber::_close()
{
    // Set before the signal, so that a listener calling unsubscribe() again returns at once.
    _closed = true;
    Q_EMIT closed();
}

void TelemetrySubscriber::onData(SubscriptionUpdate update)
{
    for (const SubscriptionCmd& command : _commands) {
        if (command.cmdId != update.subscriptionId)
            continue;
        // A requested key missing from the update gets an empty list: for keys "a,b" and an update
        // holding "a", "b" is added. Splitting an empty string would yield one empty name, which
        // this check keeps out of the data.
        if (!command.keys.isEmpty()) {
            for (const QString& key : command.keys.split(QLatin1Char(','))) {
                if (!update.has(key))
                    update.data.append({key, {}});
            }
        }
        break;
    }
    Q_EMIT dataReceived(update);
}

void TelemetrySubscriber::onCmdUpdate(const WebsocketDataMsg& update)
{
    if (const auto* entities = std::get_if<EntityDataUpdate>(&update))
        Q_EMIT entityDataReceived(*entities);
    else if (const auto* alarms = std::get_if<AlarmDataUpdate>(&update))
        Q_EMIT alarmDataReceived(*alarms);
    else if (const auto* count = std::get_if<EntityCountUpdate>(&update))
        Q_EMIT entityCountReceived(*count);
    else if (const auto* notifications = std::get_if<NotificationsUpdate>(&update))
        _onNotifications(*notifications);
    else if (const auto* unread = std::get_if<NotificationCountUpdate>(&update))
        Q_EMIT notificationCountReceived(*unread);
}

void TelemetrySubscriber::_onNotifications(NotificationsUpdate update)
{
    NotificationsUpdate delivered = std::move(update);
    // A single new notification goes to the front of the remembered list, if there is one. The
    // first message has nothing to merge with and is passed on as it came.
    if (_lastNotificationsUpdate && delivered.update) {
        NotificationsUpdate merged = *_lastNotificationsUpdate;
        if (merged.notifications)
            merged.notifications->prepend(*delivered.update);
        delivered = std::move(merged);
    }
    _lastNotificationsUpdate = delivered;
    Q_EMIT notificationsReceived(delivered);
    // NotificationsUpdate derives from NotificationCountUpdate, so the same object also feeds the
    // count stream.
    Q_EMIT notificationCountReceived(delivered);
}

void TelemetrySubscriber::onConnectionError(const QString& error)
{
    Q_EMIT connectionFailed(error);
}

void TelemetrySubscriber::onReconnected()
{
    Q_EMIT reconnected();
}

}  // namespace cloud
