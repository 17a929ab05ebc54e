#pragma once

// TelemetrySubscriptions over the cloud client's telemetry WebSocket: each
// subscription is one "LATEST_TELEMETRY" subscriber of a DEVICE entity, its updates,
// connection errors and end handed on as they come. The client outlives this object
// and every subscription it made. UI thread only.

#include "instrument/live/telemetry_subscription.h"

namespace cloud {
class ThingsboardClient;
}

namespace client {

class CloudTelemetrySubscriptions final : public TelemetrySubscriptions {
public:
    explicit CloudTelemetrySubscriptions(cloud::ThingsboardClient& client) : _client(client) {}

    [[nodiscard]] std::unique_ptr<TelemetrySubscription> latestTelemetry(const QString& deviceUuid,
                                                                         const QStringList& keys) override;

private:
    cloud::ThingsboardClient& _client;
};

}  // namespace client
