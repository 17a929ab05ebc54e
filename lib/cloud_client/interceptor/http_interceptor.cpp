/*
 * Puts the token on requests that need one and recovers when it has expired. Before sending,
 * onRequest adds the authorization header or refuses with an HttpFailure. CloudHttpClient::send
 * hands that refusal, or a failure from the network, to onError, which either throws it as a
 * ThingsboardError or refreshes the token and sends the request once more.
 */
#include "cloud_client/interceptor/http_interceptor.h"

#include "cloud_client/error/to_thingsboard_error.h"
#include "cloud_client/thingsboard_client.h"

namespace cloud {
namespace {

[[noreturn]] void refuse(ThingsboardError error)
{
    HttpReply reply;
    reply.errorBody = std::make_shared<const ThingsboardError>(std::move(error));
    throw HttpFailure(HttpFailure::Kind::refused, QString(), std::move(reply));
}

std::optional<int> replyStatus(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        // A refusal made before sending has a reply but no status, so it gives an empty optional,
        // which does not equal 401 in onError.
        return f.reply() ? f.reply()->statusCode : std::nullopt;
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
    // Matched by prefix: "/api/noauth/x" goes without a token, "/api/auth/logout" needs one. An
    // absolute URL matches neither prefix and passes untouched.
    return path.startsWith(QLatin1String("/api/")) && !path.startsWith(QLatin1String("/api/auth/login"))
        && !path.startsWith(QLatin1String("/api/auth/token")) && !path.startsWith(QLatin1String("/api/noauth"));
}

// The refresh client copies the settings but gets no interceptor, so a failed refresh sent through
// it cannot come back into onError.
HttpInterceptor::HttpInterceptor(ThingsboardClient& client, CloudHttpClient& httpClient)
    : _client(client), _httpClient(httpClient), _refreshClient(httpClient.config())
{
}

void HttpInterceptor::onRequest(HttpRequest& request)
{
    if (!isTokenBasedPath(request.path))
        return;
    // With no access token but a refresh pending, the request goes on to the validity check below.
    if (!_client.accessToken() && !_client.refreshTokenPending())
        refuse(ThingsboardError(QStringLiteral("Unauthorized!"), std::nullopt));
    if (_client.isJwtTokenValid()) {
        if (!_client.applyAuthorizationHeader(request.options))
            refuse(ThingsboardError(QStringLiteral("Could not get token from store."), std::nullopt));
        return;
    }
    ThingsboardError expired;
    expired.needsTokenRefresh = true;
    refuse(std::move(expired));
}

QCoro::Task<HttpReply> HttpInterceptor::onError(HttpRequest request, std::exception_ptr failure)
{
    // Held until this coroutine ends, so the turn spans the refresh and the retry too.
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
        ThingsboardClient::RefreshOptions options;
        options.internalHttpClient = &_refreshClient;
        options.interceptRefreshToken = true;
        co_await _client.refreshJwtToken(options);
    } catch (...) {
        refreshFailure = std::current_exception();
    }
    if (refreshFailure)
        throw toThingsboardError(refreshFailure);
    co_return co_await _retryRequest(std::move(request));
}

QCoro::Task<HttpReply> HttpInterceptor::_retryRequest(HttpRequest request)
{
    // Makes send rethrow a second failure instead of calling onError again while this call still
    // holds its turn.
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
