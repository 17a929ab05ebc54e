/*
 * Plays a telemetry WebSocket endpoint for tests. An upgrade request reaching the cloud's HTTP
 * server has its socket adopted by the WebSocket server, whose signals then drive the session: a
 * new connection resets it, the first JSON object must authenticate, and later ones are searched
 * for subscription commands. The command path edits the subscription list and answers with stored
 * points. pushTelemetry() stores a new point and then reads the same list to decide which
 * subscriptions get a frame.
 */
#include "support/fake_cloud_ws.h"

#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"

namespace support {

using client::Json;

namespace {

Json update(int subscriptionId, Json data)
{
    Json out = Json::object();
    out["subscriptionId"] = subscriptionId;
    out["errorCode"] = 0;
    out["errorMsg"] = nullptr;
    out["data"] = std::move(data);
    return out;
}

Json pointList(qint64 ts, const Json& value)
{
    // The outer array is a list of points with one entry, so ts 1000 with the text "7" becomes
    // [[1000, "7"]].
    return Json::array({Json::array({ts, client::str(fake_cloud::valueText(value))})});
}

}  // namespace

FakeCloudWs::FakeCloudWs(FakeCloud& cloud) : _cloud(cloud)
{
    // The route keeps `this`, so this object must live for as long as the cloud's HTTP server can
    // still receive an upgrade for the path.
    cloud.http().routeUpgrade(QStringLiteral("/api/ws"), [this](QTcpSocket* socket) { _server.adopt(socket); });
    QObject::connect(&_server, &FakeWsServer::clientConnected, &_server, [this] { _onConnected(); });
    QObject::connect(&_server, &FakeWsServer::textReceived, &_server, [this](const QString& text) { _onText(text); });
}

QList<Json> FakeCloudWs::frames() const
{
    QList<Json> out;
    for (const QString& text : _server.received())
        out.append(client::json::tryParse(text.toUtf8()).value_or(Json()));
    return out;
}

const QList<FakeCloudWs::Subscription>& FakeCloudWs::subscriptions() const
{
    // A disconnect does not clear _subscriptions, only the next connect does, so the client count
    // decides here. The list is static because a reference to it is returned.
    static const QList<Subscription> none;
    return _server.clientCount() > 0 ? _subscriptions : none;
}

void FakeCloudWs::_onConnected()
{
    // _authTokens is left as it is, so it grows across reconnects.
    _authenticated = false;
    _subscriptions.clear();
}

void FakeCloudWs::_onText(const QString& text)
{
    const auto frame = client::json::tryParse(text.toUtf8());
    // Ignored even before authentication: such a frame does not close the connection.
    if (!frame || !frame->is_object())
        return;
    if (!_authenticated) {
        const auto auth = frame->find("authCmd");
        if (auth == frame->end() || !auth->is_object()) {
            _server.closeAll(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Auth cmd is missing"));
            return;
        }
        const Json token = auth->value("token", Json());
        if (!token.is_string() || !_cloud.isValidAccessToken(client::qs(token.get<std::string>()))) {
            _server.closeAll(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid token"));
            return;
        }
        // There is no return after this, so the authenticating frame may carry "cmds" as well; the
        // acknowledgement is then sent before their answers.
        _authenticated = true;
        _authTokens.append(client::qs(token.get<std::string>()));
        if (ackAuth)
            push(Json::parse(R"({"cmdId":0,"success":true,"errorCode":0,"errorMsg":null})"));
    }
    const auto cmds = frame->find("cmds");
    if (cmds == frame->end() || !cmds->is_array())
        return;
    for (const Json& cmd : *cmds) {
        if (cmd.is_object())
            _subscribe(cmd);
    }
}

void FakeCloudWs::_subscribe(const Json& cmd)
{
    const int cmdId = cmd.value("cmdId", -1);
    // Removing first makes a repeated cmdId replace its subscription, and it is also all that an
    // unsubscription needs. Commands without a cmdId share -1 and so replace each other.
    _subscriptions.removeIf([cmdId](const Subscription& s) { return s.cmdId == cmdId; });
    if (cmd.value("unsubscribe", false))
        return;
    Subscription subscription;
    subscription.cmdId = cmdId;
    subscription.entityType = client::qs(cmd.value("entityType", ""));
    subscription.entityId = client::qs(cmd.value("entityId", ""));
    // Empty parts are skipped, so "a,,b" gives two keys and an empty text gives none; the answer
    // then has an empty "data" object.
    subscription.keys = client::qs(cmd.value("keys", "")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    _subscriptions.append(subscription);
    push(update(cmdId, _latest(subscription)));
}

Json FakeCloudWs::_latest(const Subscription& subscription) const
{
    Json data = Json::object();
    for (const QString& key : subscription.keys) {
        if (const auto point = _cloud.latestPoint(subscription.entityType, subscription.entityId, key))
            data[client::str(key)] = pointList(point->first, point->second);
    }
    return data;
}

void FakeCloudWs::pushTelemetry(const QString& entityType, const QString& entityId, const QString& key, qint64 ts,
                                const Json& value)
{
    _cloud.addPoint(entityType, entityId, key, ts, value);
    for (const Subscription& subscription : _subscriptions) {
        // Each match gets its own frame under its own cmdId, so two subscriptions to the same key
        // produce two frames.
        if (subscription.entityType != entityType || subscription.entityId != entityId
            || !subscription.keys.contains(key))
            continue;
        Json data = Json::object();
        data[client::str(key)] = pointList(ts, value);
        push(update(subscription.cmdId, std::move(data)));
    }
}

void FakeCloudWs::push(const Json& frame)
{
    _server.sendToAll(client::json::dumpString(frame));
}

}  // namespace support
