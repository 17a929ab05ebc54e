/*
 * Turns subscription requests and the login token into the JSON frames of the telemetry WebSocket.
 * The two factories fill a command, the service numbers it and queues a copy in the wrapper, and
 * _popCmds takes the queue off in frame-sized pieces. The wrapper's toJson then writes a piece out
 * by calling toJson of its commands and of the authentication, if one is set.
 */
#include "cloud/service/telemetry_commands.h"

namespace cloud {

using client::Json;

QString toShortString(WsCmdType value)
{
    switch (value) {
    case WsCmdType::AUTH:
        return QStringLiteral("AUTH");
    case WsCmdType::ATTRIBUTES:
        return QStringLiteral("ATTRIBUTES");
    case WsCmdType::TIMESERIES:
        break;
    }
    return QStringLiteral("TIMESERIES");
}

SubscriptionCmd SubscriptionCmd::timeseries(EntityType entityType, QString entityId, const QStringList& keys)
{
    SubscriptionCmd cmd;
    cmd.type = WsCmdType::TIMESERIES;
    cmd.keys = keys.join(QLatin1Char(','));
    cmd.entityType = entityType;
    cmd.entityId = std::move(entityId);
    return cmd;
}

SubscriptionCmd SubscriptionCmd::attributes(AttributeScope scope, EntityType entityType, QString entityId,
                                            const QStringList& keys)
{
    // Starts from a time-series command and overwrites its type; the scope set here is what makes
    // toJson write "scope".
    SubscriptionCmd cmd = timeseries(entityType, std::move(entityId), keys);
    cmd.type = WsCmdType::ATTRIBUTES;
    cmd.scope = scope;
    return cmd;
}

Json SubscriptionCmd::toJson() const
{
    Json out = Json::object();
    // A command without a number is written with a null id, so the number has to be set before the
    // command is copied into the queue.
    out["cmdId"] = cmdId ? Json(*cmdId) : Json(nullptr);
    out["type"] = client::str(toShortString(type));
    out["keys"] = client::str(keys);
    out["entityType"] = client::str(toShortString(entityType));
    out["entityId"] = client::str(entityId);
    if (scope)
        out["scope"] = client::str(toShortString(*scope));
    out["unsubscribe"] = unsubscribe;
    if (type == WsCmdType::TIMESERIES) {
        out["interval"] = 1000;
        out["agg"] = client::str(toShortString(Aggregation::NONE));
    }
    return out;
}

Json AuthCmd::toJson() const
{
    Json out = Json::object();
    out["cmdId"] = 0;
    out["type"] = client::str(toShortString(WsCmdType::AUTH));
    out["token"] = client::str(token);
    return out;
}

QList<SubscriptionCmd> TelemetryPluginCmdsWrapper::_popCmds()
{
    // With 23 commands queued, successive calls return 10, 10 and 3; an empty queue gives an empty
    // list.
    const qsizetype count = std::min<qsizetype>(kMaxCommandsPerFrame, cmds.size());
    QList<SubscriptionCmd> out = cmds.first(count);
    cmds.remove(0, count);
    return out;
}

Json TelemetryPluginCmdsWrapper::toJson() const
{
    Json list = Json::array();
    for (const auto& cmd : cmds)
        list.push_back(cmd.toJson());
    Json out = Json::object();
    out["cmds"] = std::move(list);
    if (authCmd)
        out["authCmd"] = authCmd->toJson();
    return out;
}

}  // namespace cloud
