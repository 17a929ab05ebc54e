#pragma once

// Sends the cloud client's REST requests through the shared HttpTransport under the
// cloud policy, read from the shared settings at each request (time-outs, platform
// address). It resolves paths against the platform address, keeps the token to the
// platform's own origin and refuses addresses that are not https; the transport
// decides everything else. With an interceptor, requests and failures pass it.
// Throws TransportError for a failed exchange and ThingsboardError for a refusal
// (the interceptor's, an insecure address, a client shutting down).

#include "base/network_settings.h"
#include "cloud/http_request.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

class QObject;

namespace client {
class HttpTransport;
}

namespace cloud {

class HttpInterceptor;

struct HttpClientConfig {
    client::HttpTransport* transport = nullptr;
    const client::SharedNetworkSettings* settings = nullptr;
    // The exchanges' owner: the cloud client aborts them by it when it shuts down.
    const QObject* owner = nullptr;
    // Set by the owner when it shuts down: nothing new is sent, nothing is retried.
    const bool* closing = nullptr;
};

class CloudHttpClient final {
public:
    explicit CloudHttpClient(HttpClientConfig config, HttpInterceptor* interceptor = nullptr);

    [[nodiscard]] const HttpClientConfig& config() const { return _config; }
    void setInterceptor(HttpInterceptor* interceptor) { _interceptor = interceptor; }

    [[nodiscard]] QCoro::Task<HttpReply> send(HttpRequest request);

    // The platform address as the settings hold it now.
    [[nodiscard]] QUrl baseUrl() const;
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

// True for https (and wss), and for http (and ws) to a loopback host (tests and
// local fakes).
[[nodiscard]] bool isAllowedCloudAddress(const QUrl& url);

}  // namespace cloud
