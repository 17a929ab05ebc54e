// Light, imaging and test-run calls of WyApiClient.

#include "client/api/wy_api_client.h"

#include "client/api/wy_test_params.h"

namespace client {

// A body that is not an object, or has no "data", leaves data null, and expectObject then fails
// the call. The caller therefore never mistakes a malformed reply for an empty list.
QCoro::Task<LightList> WyApiClient::getInfraRedPWM()
{
    const HttpReply reply = co_await _rpc("getInfraRedPWM", Json::object());
    const Json data = reply.body.is_object() ? json::readOr<Json>(reply.body, "data", Json()) : Json();
    co_return LightList::fromJson(json::expectObject(data, "key \"data\""));
}

QCoro::Task<HttpReply> WyApiClient::setIsp(int cameraId, int expTime, int gain)
{
    Json params = Json::object();
    params["action"] = "setConfig";
    // The "isp" parameter is an array even for one camera, so the single item is wrapped.
    params["isp"] = Json::array({IspItem{cameraId, expTime, gain}.toJson()});
    return _command("ispCtl", std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::wyTest(WyTestParams params)
{
    return _command("wyTest", params.toJson());
}

}  // namespace client
