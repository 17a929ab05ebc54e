// Time and time-zone calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "base/clock.h"
#include "instrument/rpc/wy_api_calls.h"

namespace client {

QCoro::Task<GetSysTimeResponse> WyApiClient::getSysTime()
{
    return call(rpc::getSysTime, Json::object());
}

QCoro::Task<SetSysTimeResponse> WyApiClient::setSysTime(QString dateTime)
{
    return call(rpc::setSysTime, SetSysTimeParams{dateTime}.toJson());
}

QCoro::Task<SetSysTimeResponse> WyApiClient::syncSysTimeWithLocalNow()
{
    // The clock's millisecond count is sent as decimal text, so 1700000000000 becomes
    // "1700000000000". Going through setSysTime keeps one place that builds this request.
    return setSysTime(QString::number(_clock.nowMs()));
}

QCoro::Task<SetTimeZoneResponse> WyApiClient::setTimeZone(QString timezone)
{
    return call(rpc::setTimeZone, SetTimeZoneParams{timezone}.toJson());
}

QCoro::Task<GetAvailableTimezonesResponse> WyApiClient::getAvailableTimezones()
{
    return call(rpc::getAvailableTimezones, Json::object());
}

QCoro::Task<HttpReply> WyApiClient::setNtpServer(std::optional<QString> ntpServer)
{
    Json params = Json::object();
    // With no server given the key is still sent, holding an explicit null. An empty string counts
    // as given and goes out as a string, so the two cases differ on the wire.
    params["ntpServer"] = ntpServer ? Json(str(*ntpServer)) : Json();
    return call(rpc::ntpTimeSync, std::move(params));
}

}  // namespace client
