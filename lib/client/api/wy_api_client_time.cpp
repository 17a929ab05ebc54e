// Time and time-zone calls of WyApiClient.

#include "client/api/wy_api_client.h"

#include "client/api/common/api_error.h"
#include "client/api/common/api_exception.h"
#include "client/common/clock.h"
#include "client/common/log.h"

namespace client {
namespace {

// Logs the reply under `prefix`, then converts the whole body; a null or non-map body
// fails the call.
template <typename Response>
Response readLogged(const char* prefix, const HttpReply& reply)
{
    debugLog(QLatin1String(prefix) + reply.logText());
    return Response::fromJson(json::expectObject(reply.body, "reply body"));
}

// The same for a change: a refused change fails rather than passing for done.
template <typename Response>
Response readChange(const char* prefix, HttpReply reply)
{
    debugLog(QLatin1String(prefix) + reply.logText());
    if (isExplicitRefusal(reply))
        throw RpcRefusedError(std::move(reply));
    return Response::fromJson(json::expectObject(reply.body, "reply body"));
}

Json oneMember(const char* key, Json value)
{
    Json params = Json::object();
    params[key] = std::move(value);
    return params;
}

}  // namespace

QCoro::Task<GetSysTimeResponse> WyApiClient::getSysTime()
{
    const HttpReply reply = co_await _rpc("getSysTime", Json::object());
    co_return readLogged<GetSysTimeResponse>("getSysTime: ", reply);
}

QCoro::Task<SetSysTimeResponse> WyApiClient::setSysTime(QString dateTime)
{
    const HttpReply reply = co_await _rpc("setSysTime", SetSysTimeParams{dateTime}.toJson());
    co_return readChange<SetSysTimeResponse>("setSysTime: ", reply);
}

QCoro::Task<SetSysTimeResponse> WyApiClient::syncSysTimeWithLocalNow()
{
    co_return co_await setSysTime(QString::number(_clock.nowMs()));
}

QCoro::Task<SetTimeZoneResponse> WyApiClient::setTimeZone(QString timezone)
{
    const HttpReply reply = co_await _rpc("setTimeZone", SetTimeZoneParams{timezone}.toJson());
    co_return readChange<SetTimeZoneResponse>("setTimeZone: ", reply);
}

QCoro::Task<GetAvailableTimezonesResponse> WyApiClient::getAvailableTimezones()
{
    const HttpReply reply = co_await _rpc("getAvailableTimezones", Json::object());
    co_return readLogged<GetAvailableTimezonesResponse>("getAvailableTimezones: ", reply);
}

QCoro::Task<HttpReply> WyApiClient::setNtpServer(std::optional<QString> ntpServer)
{
    return _command("ntpTimeSync", oneMember("ntpServer", ntpServer ? Json(str(*ntpServer)) : Json()));
}

}  // namespace client
