// Network and Wi-Fi calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "base/clock.h"
#include "instrument/rpc/wy_api_calls.h"

namespace client {

QCoro::Task<GetNetConfigResponse> WyApiClient::getNetConfig()
{
    return call(rpc::getNetConfig, Json::object());
}

QCoro::Task<SetNetConfigResponse> WyApiClient::setNetConfig(SetNetConfigParams params)
{
    // The JSON is built before this function returns and its parameter object goes away, so the
    // pending call depends on the JSON alone.
    return call(rpc::setNetConfig, params.toJson());
}

QCoro::Task<WifiInfo> WyApiClient::getWifi()
{
    return call(rpc::getWifi, Json::object());
}

QCoro::Task<WifiInfo> WyApiClient::setWifi(SetWifiParams params)
{
    // The result has the same type as that of getWifi, so a caller can handle both replies with
    // the same code.
    return call(rpc::setWifi, params.toJson());
}

}  // namespace client
