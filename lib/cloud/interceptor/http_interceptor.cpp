/*
 * Checks a request against the token state before it is sent and answers a failure with either a
 * converted error or one more send. onRequest marks an expired token with needsTokenRefresh;
 * onError acts on that mark, or on a 401 converted to jwtTokenExpired, by refreshing and then
 * re-sending.
 */
#include "cloud/interceptor/http_interceptor.h"

#include "base/net/transport_error.h"
#include "cloud/error/to_thingsboard_error.h"

namespace cloud {
namespace {

// None for a failure without a reply, which compares unequal to 401 in onError.
std::optional<int> replyStatus(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const client::TransportError& f) {
        return f.reply() ? std::optional<int>(f.reply()->status) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

bool isManagedPath(const QString& path)
{
    return path.startsWith(QLatin1String("/api/")) || path.startsWith(QLatin1String("/r/"));
}

bool isTokenBasedPath(const QString& path)
{
    if (path.startsWith(QLatin1String("/r/")))
        return true;
    // These are prefix tests, so "/api/noauth/x" is exempt too. An absolute URL matches neither
    // root and goes out without a token.
    return path.startsWith(QLatin1String("/api/")) && !path.startsWith(QLatin1String("/api/auth/login"))
        && !path.startsWith(QLatin1String("/api/auth/token")) && !path.startsWith(QLatin1String("/api/noauth"));
}

HttpInterceptor::HttpInterceptor(TokenSource& tokens, CloudHttpClient& httpClient)
    : _tokens(tokens), _httpClient(httpClient), _refreshClient(httpClient.config())
{
}

void HttpInterceptor::onRequest(HttpRequest& request)
{
    if (!isTokenBasedPath(request.path))
        return;
    // A missing token is not refused while a refresh is pending; unless the token tests as valid,
    // the request ends in the needsTokenRefresh error below.
    if (!_tokens.hasAccessToken() && !_tokens.refreshTokenPending())
        throw ThingsboardError(QStringLiteral("Unauthorized!"), std::nullopt);
    if (_tokens.isJwtTokenValid()) {
        if (!_tokens.applyAuthorizationHeader(request.options))
            throw ThingsboardError(QStringLiteral("Could not get token from store."), std::nullopt);
        return;
    }
    ThingsboardError expired;
    expired.needsTokenRefresh = true;
    throw expired;
}

QCoro::Task<HttpReply> HttpInterceptor::onError(HttpRequest request, std::exception_ptr failure)
{
    // The turn needs a name: an unnamed result would be destroyed at once and hand the turn on
    // before the refresh.
    const auto turn = co_await _failureQueue.turn();
    ThingsboardError converted = toThingsboardError(failure);
    const bool needsRefresh = converted.needsTokenRefresh
        || (replyStatus(failure) == 401 && converted.errorCode == ThingsBoardErrorCode::jwtTokenExpired);
    if (!needsRefresh)
        throw converted;
    co_return co_await _refreshTokenAndRetry(std::move(request));
}

QCoro::Task<HttpReply> HttpInterceptor::_refreshTokenAndRetry(HttpRequest request)
{
    std::exception_ptr refreshFailure;
    try {
        co_await _tokens.refreshForRequest(_refreshClient);
    } catch (...) {
        refreshFailure = std::current_exception();
    }
    // A failed refresh replaces the original failure, and the request is not sent again.
    if (refreshFailure)
        throw toThingsboardError(refreshFailure);
    co_return co_await _retryRequest(std::move(request));
}

QCoro::Task<HttpReply> HttpInterceptor::_retryRequest(HttpRequest request)
{
    // Marks the request before it leaves. The step awaiting this send still holds the turn, so a
    // second failure that queued in onError would wait for itself.
    request.options.extras.isRetry = true;
    std::exception_ptr retryFailure;
    try {
        co_return co_await _httpClient.send(std::move(request));
    } catch (...) {
        retryFailure = std::current_exception();
    }
    throw toThingsboardError(retryFailure);
}

}  // namespace cloud
