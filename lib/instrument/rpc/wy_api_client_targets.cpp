// Target, attribute and picture calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/text_form.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_calls.h"

namespace client {

QCoro::Task<QList<Target>> WyApiClient::getTargets()
{
    return call(rpc::getTargets, Json::object());
}

QCoro::Task<HttpReply> WyApiClient::setTargets(QList<Target> targets)
{
    debugLog(QStringLiteral("setTargets: ") + listText(targets));
    // Starting from an array keeps the member a list in every case: with no targets the request
    // carries "targets": [] and not null.
    Json items = Json::array();
    for (const auto& target : targets)
        items.push_back(target.convertToJson());
    Json params = Json::object();
    params["targets"] = std::move(items);
    return call(rpc::setTarget, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::addTarget(Target target)
{
    debugLog(QStringLiteral("addTarget: ") + target.toString());
    Json params = target.convertToJson();
    // A blank id, "" or "  ", is dropped from the request so that the instrument never receives an
    // empty one as if it were real. An id with other characters stays as convertToJson wrote it.
    if (target.targetId.trimmed().isEmpty())
        params.erase("targetId");
    return call(rpc::addTarget, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::deleteTarget(QStringList targetIds)
{
    // One request covers the whole list. Ids are passed on in the given order, without removing
    // duplicates or blanks, and an empty list becomes an empty array.
    Json ids = Json::array();
    for (const auto& id : targetIds)
        ids.push_back(str(id));
    Json params = Json::object();
    params["targetIds"] = std::move(ids);
    return call(rpc::deleteTarget, std::move(params));
}

QCoro::Task<DeviceAttributes> WyApiClient::getAttribute()
{
    return call(rpc::getAttribute, Json::object());
}

QCoro::Task<bool> WyApiClient::saveDeviceAttributes(Json attributes)
{
    // The caller gets a plain yes or no. The reason for a no goes only to the debug log, so both
    // failure paths below have to write it there.
    try {
        const HttpReply reply = co_await call(rpc::wySetAttributes, std::move(attributes));
        if (hasExactCodeOrSuccessInAnyCase(reply))
            co_return true;
        debugLog(QStringLiteral("saveDeviceAttributes请求失败: "), reply);
    } catch (const Cancelled&) {
        // Returning false here would report a cancelled save as a failed one, so cancellation is
        // passed on before the general handler can take it.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("saveDeviceAttributes请求失败: ") + describeError(e));
    }
    // Reached both by a reply that did not pass the success check and by a caught exception.
    co_return false;
}

QCoro::Task<HttpReply> WyApiClient::setDeviceName(QString name)
{
    Json params = Json::object();
    params["deviceName"] = str(name);
    return call(rpc::setDeviceName, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::getLatestPicture(int cameraId)
{
    Json params = Json::object();
    params["cameraId"] = cameraId;
    // Size and look are fixed here and only the camera varies: each request asks for 640 by 480,
    // not inverted and without the regions drawn in.
    params["resizeX"] = 640;
    params["resizeY"] = 480;
    params["inverted"] = false;
    params["showROI"] = false;
    return call(rpc::wyGetLatestPicture, std::move(params));
}

}  // namespace client
