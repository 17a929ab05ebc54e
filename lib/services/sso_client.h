#pragma once

// The two single-sign-on requests of the platform, sent by a plain cloud HTTP client:
// no interceptor and no token, the platform address and time-outs read from the
// shared settings at each request. UI thread only.

#include "base/json.h"
#include "base/network_settings.h"
#include "base/user_text.h"
#include "cloud/cloud_http_client.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>

namespace client {

class HttpTransport;

// A failure of a single-sign-on step that carries only its message, shown as it is.
class SsoError final : public std::exception, public UserFacingError {
public:
    explicit SsoError(QString message) : _message(std::move(message)), _what(_message.toStdString()) {}

    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const char* what() const noexcept override { return _what.c_str(); }
    [[nodiscard]] QString userText() const override { return _message; }

private:
    QString _message;
    std::string _what;
};

struct SsoLoginConfig {
    QString authUrl;   // trimmed; empty when absent
    QString clientId;  // trimmed; empty when absent
};

struct SsoTokenPair {
    QString token;
    QString refreshToken;
};

// The body of a single-sign-on reply: the object of a 2xx reply. Throws SsoError for
// a refusal (its "message", "msg" or "error") or a body of the wrong form, and
// JsonError for a body that is no JSON.
[[nodiscard]] Json readAuthResponse(int status, const QByteArray& body);

class SsoClient final {
public:
    SsoClient(HttpTransport& transport, const SharedNetworkSettings& settings);
    // Requests still running end as failures before it returns.
    ~SsoClient();
    SsoClient(const SsoClient&) = delete;
    SsoClient& operator=(const SsoClient&) = delete;

    // GET "/api/auth/sso-config"; SsoError when authUrl or clientId is missing, or
    // when authUrl is not https (http only to loopback).
    [[nodiscard]] QCoro::Task<SsoLoginConfig> getConfig();
    // POST "/api/auth/sso-callback"; SsoError when the reply lacks either token.
    [[nodiscard]] QCoro::Task<SsoTokenPair> exchangeCode(QString code, QString redirectUri);

private:
    [[nodiscard]] QCoro::Task<Json> _send(cloud::HttpRequest request);

    HttpTransport& _transport;
    bool _closing = false;
    QObject _context;
    cloud::CloudHttpClient _http;
};

}  // namespace client
