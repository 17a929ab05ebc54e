// Target, attribute and picture calls of WyApiClient.

#include "client/api/wy_api_client.h"

#include "client/api/common/api_error.h"
#include "client/api/common/api_exception.h"
#include "client/api/common/rpc_log.h"
#include "client/common/log.h"
#include "client/common/redact.h"
#include "client/model/device_attributes.h"
#include "client/model/target.h"

namespace client {
namespace {

QString targetsText(const QList<Target>& targets)
{
    QStringList parts;
    for (const auto& target : targets)
        parts << target.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Log text stays in the in-memory history and reaches live listeners, so target descriptions go
// through redactedBody first.
QString logSafe(const QString& text)
{
    return redactedBody(text.toUtf8());
}

}  // namespace

// A null body, or a "targets" member that is absent or not an array, gives an empty list. Any
// other body must be an object with an object under "data", or the call fails. Entries that cannot
// be converted are skipped, so with three items and one unreadable the log reports 3 and the
// caller gets 2.
QCoro::Task<QList<Target>> WyApiClient::getTargets()
{
    const HttpReply reply = co_await _rpc("getTargets", Json::object());
    QList<Target> targets;
    // Has to come before expectObject, which would turn a null body into a failure.
    if (reply.body.is_null())
        co_return targets;
    const Json& body = json::expectObject(reply.body, "reply body");
    const Json data = json::expectObject(json::read<Json>(body, "data"), "key \"data\"");
    const auto items = data.find("targets");
    if (items == data.end() || !items->is_array())
        co_return targets;
    debugLog(QStringLiteral("getTargets-len:%1").arg(items->size()));
    for (const auto& item : *items) {
        try {
            targets.append(Target::fromJson(json::expectObject(item, "target")));
        } catch (const std::exception& e) {
            // One unreadable target must not hide the others.
            debugLog(QStringLiteral("反序列化标靶失败:") + valueLogText(item));
            debugLog(QStringLiteral("反序列化标靶失败:") + describeError(e));
        }
    }
    co_return targets;
}

// Sends the whole list in one command; an empty list still goes out, as an empty array. On a
// refusal _command logs and throws, so the response line below is written only for replies it lets
// through.
QCoro::Task<HttpReply> WyApiClient::setTargets(QList<Target> targets)
{
    debugLog(QStringLiteral("setTargets: ") + logSafe(targetsText(targets)));
    Json items = Json::array();
    for (const auto& target : targets)
        items.push_back(target.convertToJson());
    Json params = Json::object();
    params["targets"] = std::move(items);
    const HttpReply reply = co_await _command("setTarget", std::move(params));
    debugLog(QStringLiteral("setTargets-response: ") + reply.logText());
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::addTarget(Target target)
{
    debugLog(QStringLiteral("addTarget: ") + logSafe(target.toString()));
    Json params = target.convertToJson();
    // An id that is empty or only whitespace is left out of the request altogether instead of
    // being sent as a blank value.
    if (target.targetId.trimmed().isEmpty())
        params.erase("targetId");
    const HttpReply reply = co_await _command("addTarget", std::move(params));
    debugLog(QStringLiteral("addTarget-response: ") + reply.logText());
    co_return reply;
}

// All ids travel in one command, so there is a single reply for the whole batch and no result per
// target.
QCoro::Task<HttpReply> WyApiClient::deleteTarget(QStringList targetIds)
{
    Json ids = Json::array();
    for (const auto& id : targetIds)
        ids.push_back(str(id));
    Json params = Json::object();
    params["targetIds"] = std::move(ids);
    return _command("deleteTarget", std::move(params));
}

QCoro::Task<DeviceAttributes> WyApiClient::getAttribute()
{
    const HttpReply reply = co_await _rpc("getAttribute", Json::object());
    // Logged before the checks below, so a reply that fails them still leaves its text in the log.
    debugLog(QStringLiteral("getAttribute-rpc:") + reply.logText());
    const Json& body = json::expectObject(reply.body, "reply body");
    co_return DeviceAttributes::fromJson(json::expectObject(json::read<Json>(body, "data"), "key \"data\""));
}

// Reports every standard exception as false, including transport errors that _sendRpc has already
// logged. It goes through _rpc and not _command, so that hasExactCodeOrSuccessInAnyCase alone
// decides whether a reply counts as saved.
QCoro::Task<bool> WyApiClient::saveDeviceAttributes(Json attributes)
{
    try {
        const HttpReply reply = co_await _rpc("wySetAttributes", std::move(attributes));
        if (hasExactCodeOrSuccessInAnyCase(reply))
            co_return true;
        debugLog(QStringLiteral("saveDeviceAttributes请求失败: ") + reply.logText());
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("saveDeviceAttributes请求失败: ") + describeError(e));
    }
    co_return false;
}

QCoro::Task<HttpReply> WyApiClient::setDeviceName(QString name)
{
    Json params = Json::object();
    params["deviceName"] = str(name);
    return _command("setDeviceName", std::move(params));
}

// Only the camera is the caller's choice; the size and both flags are the same for every request.
QCoro::Task<HttpReply> WyApiClient::getLatestPicture(int cameraId)
{
    Json params = Json::object();
    params["cameraId"] = cameraId;
    params["resizeX"] = 640;
    params["resizeY"] = 480;
    params["inverted"] = false;
    params["showROI"] = false;
    return _command("wyGetLatestPicture", std::move(params));
}

}  // namespace client
