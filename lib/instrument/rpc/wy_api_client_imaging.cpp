// Light, imaging and test-run calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "instrument/rpc/wy_api_calls.h"
#include "instrument/rpc/wy_test_params.h"

namespace client {

QCoro::Task<LightList> WyApiClient::getInfraRedPWM()
{
    return call(rpc::getInfraRedPWM, Json::object());
}

QCoro::Task<HttpReply> WyApiClient::setInfraRedPWM(LightList lights)
{
    return call(rpc::setInfraRedPWM, lights.toJson());
}

QCoro::Task<QList<IspItem>> WyApiClient::getIsp()
{
    Json params = Json::object();
    // The request names the one key it wants, so the instrument is asked for the "isp" section
    // alone.
    params["keys"] = Json::array({"isp"});
    return call(rpc::getIsp, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::setIsp(int cameraId, int expTime, int gain)
{
    Json params = Json::object();
    params["action"] = "setConfig";
    // The settings travel as a list even for a single camera. setIsp(1, 100, 2) sends an "isp"
    // array with one item for camera 1, so other cameras are not mentioned in the request.
    params["isp"] = Json::array({IspItem{cameraId, expTime, gain}.toJson()});
    return call(rpc::ispCtl, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::wyTest(WyTestParams params)
{
    return call(rpc::wyTest, params.toJson());
}

}  // namespace client
