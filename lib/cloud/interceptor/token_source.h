#pragma once

// What the request interceptor needs of the login: whether a token is held and
// valid, whether a refresh is under way, the header, and a refresh. The cloud
// client implements it; the interceptor sees nothing else of it.

#include "cloud/http_request.h"

#include <qcoro/qcorotask.h>

namespace cloud {

class CloudHttpClient;

class TokenSource {
public:
    virtual ~TokenSource() = default;

    [[nodiscard]] virtual bool hasAccessToken() const = 0;
    [[nodiscard]] virtual bool isJwtTokenValid() const = 0;
    [[nodiscard]] virtual bool refreshTokenPending() const = 0;
    // False without an access token; otherwise sets "X-Authorization: Bearer <token>".
    virtual bool applyAuthorizationHeader(RequestOptions& options) const = 0;
    // Refreshes the pair for a request that needs a valid token, sending through
    // `http`; "Session expired!" when the refresh token is not valid. Throws
    // ThingsboardError.
    [[nodiscard]] virtual QCoro::Task<> refreshForRequest(CloudHttpClient& http) = 0;
};

}  // namespace cloud
