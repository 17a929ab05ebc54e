// Measurement schedule, start, stop and wake calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/net/transport_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_calls.h"

namespace client {
namespace {

// Start and stop: every outcome becomes an error value, so the panel shows a message
// and carries on.
QCoro::Task<std::optional<ApiError>> measureCommand(WyApiClient& api, RpcCall<HttpReply> row, Json params,
                                                    QString errorPrefix)
{
    // The row, params and prefix are taken by value and live in the coroutine while it is
    // suspended. The client is held by reference, so it must outlive the returned task.
    try {
        const HttpReply reply = co_await api.call(row, std::move(params));
        // A call that returns without throwing can still carry a refusal, so the reply itself is
        // examined before the command counts as done.
        co_return ApiError::tryFromResponse(reply);
    } catch (const Cancelled&) {
        // This handler must stay ahead of the general one: a cancelled command has to unwind to
        // whoever awaits it, not come back as an error to show.
        throw;
    } catch (const TransportError& failure) {
        debugLog(errorPrefix + describeError(failure));
        // Caught apart from other exceptions so that the error value is built from the transport
        // failure itself and not just from its text.
        co_return ApiError::fromException(failure);
    } catch (const std::exception& failure) {
        const QString text = describeError(failure);
        debugLog(errorPrefix + text);
        co_return ApiError{text};
    }
}

}  // namespace

QCoro::Task<MeasureScheduleResponse> WyApiClient::getMeasureSchedule()
{
    return call(rpc::getMeasureSchedule, Json::object());
}

QCoro::Task<MeasureScheduleResponse> WyApiClient::setMeasureSchedule(MeasureSchedule schedule)
{
    Json params = Json::object();
    // The schedule goes one level down, under its own key, not as the params object itself.
    params["schedule"] = schedule.toJson();
    return call(rpc::setMeasureSchedule, std::move(params));
}

QCoro::Task<MeasureScheduleResponse> WyApiClient::clearMeasureSchedule()
{
    return call(rpc::clearMeasureSchedule, Json::object());
}

QCoro::Task<std::optional<ApiError>> WyApiClient::startMeasurement(QString measureMode, int syncMeasureDuration,
                                                                   int roundRobinInterval)
{
    Json params = Json::object();
    params["measureMode"] = str(measureMode);
    params["syncMeasureDuration"] = syncMeasureDuration;
    params["roundRobinInterval"] = roundRobinInterval;
    // The prefix only marks the log line; the error value handed back does not contain it.
    return measureCommand(*this, rpc::startMeasurement, std::move(params), QStringLiteral("Start measurement error: "));
}

QCoro::Task<std::optional<ApiError>> WyApiClient::wyStopMeasure(int cameraId)
{
    Json params = Json::object();
    params["cameraId"] = cameraId;
    // It shares the start command's error handling, so a caller treats both results alike:
    // cancellation is thrown, other failures are returned.
    return measureCommand(*this, rpc::wyStopMeasure, std::move(params), QStringLiteral("Stop measurement error: "));
}

QCoro::Task<bool> WyApiClient::wake()
{
    return call(rpc::wake, Json::object());
}

}  // namespace client
