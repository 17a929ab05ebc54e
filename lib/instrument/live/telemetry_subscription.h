#pragma once

// What the cloud live stream needs of the platform's telemetry WebSocket: one
// latest-telemetry subscription of a device's keys and the updates it delivers. The
// telemetry WebSocket service implements TelemetrySubscriptions; PlatformWebsocket
// owns each subscription it makes. UI thread only.

#include "cloud/model/ts_value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace client {

// One key of an update with its values, oldest first; the last one is the latest.
struct TelemetryKeyValues {
    QString key;
    QList<cloud::TsValue> values;
};

// One subscription update. Every subscribed key is present, with an empty list when
// the update has no value for it; keys in the order the platform sent them, the
// missing ones after.
struct TelemetryUpdate {
    QList<TelemetryKeyValues> data;
    int errorCode = 0;  // 0 when none
    std::optional<QString> errorMsg;

    // The values of `key`; empty when the update does not carry it.
    [[nodiscard]] const QList<cloud::TsValue>& values(const QString& key) const;
};

// One subscriber. Nothing is sent before subscribe(); unsubscribe() sends the
// unsubscription when the service is active and closes the stream (ended()). A
// subscriber is not used again after unsubscribe().
class TelemetrySubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void subscribe() = 0;
    virtual void unsubscribe() = 0;

Q_SIGNALS:
    void updated(const client::TelemetryUpdate& update);
    // Connection trouble, once per connection ("WebSocket connection closed", …).
    void failed(const QString& error);
    void ended();
};

class TelemetrySubscriptions {
public:
    virtual ~TelemetrySubscriptions() = default;

    // A "LATEST_TELEMETRY" subscriber of the device entity `deviceUuid` for `keys`;
    // nothing is sent yet.
    [[nodiscard]] virtual std::unique_ptr<TelemetrySubscription> latestTelemetry(const QString& deviceUuid,
                                                                                 const QStringList& keys) = 0;
};

}  // namespace client
