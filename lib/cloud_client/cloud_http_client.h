#pragma once

// Sends the cloud client's REST requests over its one QNetworkAccessManager. Every
// request has a time-out; a reply outside 2xx, a transport failure or a time-out
// is thrown as HttpFailure. With an interceptor, requests and failures pass it.

#include "client/common/clock.h"
#include "cloud_client/error/http_failure.h"
#include "cloud_client/http_request.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace cloud {

class HttpInterceptor;

struct HttpClientConfig {
    QNetworkAccessManager* network = nullptr;
    QUrl baseUrl;          // scheme, host and optional port
    int timeoutMs = 30000;         // the whole exchange, connecting included
    int connectTimeoutMs = 15000;  // from starting to connect until the request is sent
    client::Clock* clock = nullptr;
    // Set by the owner when it shuts down: nothing new is sent, nothing is retried.
    const bool* closing = nullptr;
};

class CloudHttpClient final {
public:
    explicit CloudHttpClient(HttpClientConfig config, HttpInterceptor* interceptor = nullptr);

    [[nodiscard]] const HttpClientConfig& config() const { return _config; }
    void setInterceptor(HttpInterceptor* interceptor) { _interceptor = interceptor; }

    [[nodiscard]] QCoro::Task<HttpReply> send(HttpRequest request);

    // The URL a request goes to: a path resolved against the base, or an absolute URL as given.
    [[nodiscard]] QUrl resolve(const HttpRequest& request) const;
    // Same scheme, host and port as the platform address.
    [[nodiscard]] bool isPlatformOrigin(const QUrl& url) const;

private:
    [[nodiscard]] QCoro::Task<HttpReply> _transmit(HttpRequest request);
    [[nodiscard]] bool _isClosing() const { return _config.closing && *_config.closing; }

    HttpClientConfig _config;
    HttpInterceptor* _interceptor;
};

// True for https, and for http to a loopback host (tests and local fakes).
[[nodiscard]] bool isAllowedCloudAddress(const QUrl& url);

}  // namespace cloud
