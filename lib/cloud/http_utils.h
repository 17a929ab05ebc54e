#pragma once

// Request options the services build, and the two wrappers that turn a not-found
// error into no result and a failure into false.

#include "base/clock.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/http_request.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

// "Content-Type: application/json" and extras whose ignoreErrors is the argument.
[[nodiscard]] RequestOptions defaultHttpOptions(bool ignoreErrors = false);
[[nodiscard]] RequestOptions defaultHttpOptionsFromConfig(const std::optional<RequestConfig>& config);

// `request(config)` gives a QCoro::Task<std::optional<T>> (or QCoro::Task<T>).
template <typename T, typename Request>
[[nodiscard]] QCoro::Task<std::optional<T>> nullIfNotFound(Request request)
{
    RequestConfig config;
    config.ignoreErrors = true;
    std::optional<T> result;
    try {
        result = co_await request(config);
    } catch (const ThingsboardError& e) {
        if (e.errorCode != ThingsBoardErrorCode::itemNotFound)
            throw;
    }
    co_return result;
}

// `request(config)` gives a QCoro::Task<HttpReply>; true for a 2xx reply.
template <typename Request>
[[nodiscard]] QCoro::Task<bool> isSuccessful(Request request)
{
    RequestConfig config;
    config.ignoreErrors = true;
    try {
        const auto reply = co_await request(config);
        co_return reply.isSuccess();
    } catch (const client::Cancelled&) {
        throw;  // the caller is gone; it must not resume
    } catch (...) {
        co_return false;
    }
}

}  // namespace cloud
