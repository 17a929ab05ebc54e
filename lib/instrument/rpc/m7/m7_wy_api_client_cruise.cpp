// Cruise-path calls of M7WyApiClient.

#include "instrument/rpc/m7/m7_wy_api_client.h"

#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/m7/m7_flag_command.h"
#include "instrument/rpc/m7/m7_wy_api_calls.h"
#include "instrument/rpc/wy_api_client.h"

namespace client {
namespace {

// Turns the outcome into an optional error, where no value means placed. An accepted reply gives
// nullopt, a refused one a default ApiError, and a failed exchange an ApiError built from
// getRpcError.
QCoro::Task<std::optional<ApiError>> placeOnPath(QCoro::Task<HttpReply> exchange)
{
    try {
        const HttpReply reply = co_await std::move(exchange);
        if (hasExactCodeOrSuccessInAnyCase(reply))
            co_return std::nullopt;
        co_return ApiError{};
    } catch (const Cancelled&) {
        // Caught first so that a cancelled call isn't reported as an ApiError.
        throw;
    } catch (const std::exception& failure) {
        // A failed exchange carries the instrument's message; nothing else does.
        debugLog(QStringLiteral("setTargetCruisePath-error: ") + describeError(failure));
        co_return ApiError{getRpcError(failure)};
    }
}

// Catches nothing: a failed exchange throws out of the co_await, so false only means that a reply
// came and the rule refused it.
QCoro::Task<bool> judgedConfig(QCoro::Task<HttpReply> exchange)
{
    const HttpReply reply = co_await std::move(exchange);
    co_return hasExactCodeOrExactSuccess(reply);
}

}  // namespace

QCoro::Task<GetCruisePathsResponse> M7WyApiClient::getCruisePaths() const
{
    // The default GetCruisePaths leaves includeTargets false, so the params are {"includeTargets":
    // false}.
    return _api->call(rpc::m7::getCruisePaths, GetCruisePaths{}.toJson());
}

QCoro::Task<GetAvailableCruisePathOptionsResponse> M7WyApiClient::getAvailableCruisePathOptions() const
{
    return _api->call(rpc::m7::getAvailableCruisePathOptions, Json::object());
}

QCoro::Task<std::optional<ApiError>> M7WyApiClient::setTargetCruisePath(SetTargetCruisePath params) const
{
    return placeOnPath(_api->call(rpc::m7::setTargetCruisePath, params.toJson()));
}

QCoro::Task<bool> M7WyApiClient::removeTargetCruisePath(RemoveTargetCruisePath params) const
{
    // A refused reply returns false without a log line from flagCommand, as no refused prefix is
    // given.
    return m7::flagCommand(_api->call(rpc::m7::removeTargetCruisePath, params.toJson()), &hasExactCodeOrExactSuccess,
                           std::nullopt, QStringLiteral("removeTargetCruisePath-error: "));
}

QCoro::Task<bool> M7WyApiClient::setCruisePathConfig(QList<SetCruisePathConfigItem> items) const
{
    // The params are the bare array, with no object around it; no items give [].
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(item.toJson());
    return judgedConfig(_api->call(rpc::m7::setCruisePathConfig, std::move(list)));
}

}  // namespace client
