// Time and time-zone calls of WyApiClient.

#include "client/api/wy_api_client.h"

#include "client/api/common/api_error.h"
#include "client/api/common/api_exception.h"
#include "client/api/common/rpc_log.h"
#include "client/common/clock.h"
#include "client/common/log.h"

namespace client {
namespace {

// Sends the request, logs the reply under `prefix`, then converts the whole body; a
// null or non-map body fails the call. A refused change fails rather than passing for
// done.
template <typename Response>
QCoro::Task<Response> readLogged(WyApiClient& api, const char* method, Json params, const char* prefix, bool change)
{
    // The coroutine keeps method and prefix as bare pointers and api as a reference across its
    // suspension. Callers therefore pass string literals, and the client must outlive the task.
    Json request = Json::object();
    request["method"] = method;
    request["params"] = std::move(params);
    HttpReply reply = co_await api.postRpc(request);
    debugLog(QLatin1String(prefix) + reply.logText());
    // Only changes are checked for refusal; a refused read goes on to the conversion below. The
    // request is logged before reply is moved into the error, because the log needs both.
    if (change && isExplicitRefusal(reply)) {
        logRefusedRequest(request, reply);
        throw RpcRefusedError(std::move(reply));
    }
    co_return Response::fromJson(json::expectObject(reply.body, "reply body"));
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
    return readLogged<GetSysTimeResponse>(*this, "getSysTime", Json::object(), "getSysTime: ", false);
}

QCoro::Task<SetSysTimeResponse> WyApiClient::setSysTime(QString dateTime)
{
    return readLogged<SetSysTimeResponse>(*this, "setSysTime", SetSysTimeParams{dateTime}.toJson(), "setSysTime: ",
                                          true);
}

// Sends the client's clock as decimal milliseconds since the epoch, so 1700000000000 goes out as
// the text "1700000000000". The value is taken before the request is sent, and the time spent in
// transit is not added.
QCoro::Task<SetSysTimeResponse> WyApiClient::syncSysTimeWithLocalNow()
{
    return setSysTime(QString::number(_clock.nowMs()));
}

QCoro::Task<SetTimeZoneResponse> WyApiClient::setTimeZone(QString timezone)
{
    return readLogged<SetTimeZoneResponse>(*this, "setTimeZone", SetTimeZoneParams{timezone}.toJson(),
                                           "setTimeZone: ", true);
}

QCoro::Task<GetAvailableTimezonesResponse> WyApiClient::getAvailableTimezones()
{
    return readLogged<GetAvailableTimezonesResponse>(*this, "getAvailableTimezones", Json::object(),
                                                     "getAvailableTimezones: ", false);
}

// Without a server the "ntpServer" key is still sent, with a null value, which keeps "no server"
// distinct from an empty name.
QCoro::Task<HttpReply> WyApiClient::setNtpServer(std::optional<QString> ntpServer)
{
    return _command("ntpTimeSync", oneMember("ntpServer", ntpServer ? Json(str(*ntpServer)) : Json()));
}

}  // namespace client
