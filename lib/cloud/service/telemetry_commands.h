#pragma once

// The commands the telemetry WebSocket sends: subscriptions (attributes of a scope,
// or the latest time series) and the authentication that rides on the first frame
// after an open, wrapped as {"cmds": [...], "authCmd": {...}}. Members are written
// in the platform's order.

#include "base/json.h"
#include "cloud/model/attribute_scope.h"
#include "cloud/model/entity_type.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {

enum class WsCmdType { AUTH, ATTRIBUTES, TIMESERIES };

[[nodiscard]] QString toShortString(WsCmdType value);

// "LATEST_TELEMETRY", the one subscription type that asks for time series.
inline constexpr const char* kLatestTelemetry = "LATEST_TELEMETRY";

// An attributes (with a scope) or time-series (without) subscription command.
struct SubscriptionCmd {
    std::optional<int> cmdId;  // none until the service numbers it
    WsCmdType type = WsCmdType::TIMESERIES;
    QString keys;  // joined with ","
    EntityType entityType = EntityType::DEVICE;
    QString entityId;
    std::optional<AttributeScope> scope;
    bool unsubscribe = false;

    [[nodiscard]] static SubscriptionCmd timeseries(EntityType entityType, QString entityId, const QStringList& keys);
    [[nodiscard]] static SubscriptionCmd attributes(AttributeScope scope, EntityType entityType, QString entityId,
                                                    const QStringList& keys);

    // "cmdId", "type", "keys", "entityType", "entityId", ["scope"], "unsubscribe",
    // and for time series "interval" 1000 and "agg" "NONE".
    [[nodiscard]] client::Json toJson() const;
};

// Always id 0; travels in "authCmd", never in "cmds".
struct AuthCmd {
    QString token;

    [[nodiscard]] client::Json toJson() const;  // "cmdId", "type", "token"
};

// The queue of commands not yet sent and the pending authentication.
class TelemetryPluginCmdsWrapper {
public:
    static constexpr int kMaxCommandsPerFrame = 10;

    QList<SubscriptionCmd> cmds;
    std::optional<AuthCmd> authCmd;

    void setAuth(QString token) { authCmd = AuthCmd{std::move(token)}; }
    // The first min(kMaxCommandsPerFrame, queued) commands, removed.
    [[nodiscard]] QList<SubscriptionCmd> _popCmds();
    // Drops the queued commands; a pending authentication stays.
    void clear() { cmds.clear(); }

    [[nodiscard]] client::Json toJson() const;
};

}  // namespace cloud
