#pragma once

// Sits in the cloud client's HTTP client and sees every REST request and failure:
// attaches the access token to token-based paths, refuses what cannot carry a valid
// token, refreshes an expired token and sends the request once more. Every failure
// it hands on is a ThingsboardError.
//
// Failures are handled one at a time, in arrival order; a failure step that
// refreshes holds that turn until its re-sent request completed. A re-sent
// request's own failure does not queue (the step that sent it handles it), so the
// queue never waits for itself.

#include "cloud/cloud_http_client.h"
#include "cloud/interceptor/step_queue.h"
#include "cloud/interceptor/token_source.h"

#include <exception>

namespace cloud {

// Under "/api/" or "/r/".
[[nodiscard]] bool isManagedPath(const QString& path);
// Managed and needs the token: every "/r/" path, and "/api/" paths other than the
// login, token and no-authentication ones.
[[nodiscard]] bool isTokenBasedPath(const QString& path);

class HttpInterceptor final {
public:
    // `httpClient` is the client's own (requests are re-sent through it); token
    // refreshes go through a plain client of the same configuration made here.
    HttpInterceptor(TokenSource& tokens, CloudHttpClient& httpClient);

    // Throws ThingsboardError to refuse (needsTokenRefresh when the token expired).
    void onRequest(HttpRequest& request);
    // The reply of a re-sent request, or throws the converted ThingsboardError.
    [[nodiscard]] QCoro::Task<HttpReply> onError(HttpRequest request, std::exception_ptr failure);

    [[nodiscard]] CloudHttpClient& refreshClient() { return _refreshClient; }

private:
    [[nodiscard]] QCoro::Task<HttpReply> _refreshTokenAndRetry(HttpRequest request);
    [[nodiscard]] QCoro::Task<HttpReply> _retryRequest(HttpRequest request);

    TokenSource& _tokens;
    CloudHttpClient& _httpClient;
    CloudHttpClient _refreshClient;
    StepQueue _failureQueue;
};

}  // namespace cloud
