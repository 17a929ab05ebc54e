#pragma once

// The one REST client of the cloud platform. It sends through the shared transport
// (the platform address and time-outs read from the shared settings at each
// request), every call passing the request interceptor; it holds the token pair with
// the AuthUser of the access token and mirrors the pair in its storage. It is the
// interceptor's TokenSource. Owned by the login state for the whole run; everything
// runs on the UI thread. Every failure of get/post/deleteRequest, init and the
// refresh is a ThingsboardError; a wait of a destroyed client ends with
// client::Cancelled. A refresh clears the tokens only when the platform refuses it
// (or the refresh token itself has expired); one that never reached the platform
// keeps them, so an outage does not end the session.

#include "base/clock.h"
#include "base/network_settings.h"
#include "cloud/cloud_http_client.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/http_request.h"
#include "cloud/http_utils.h"
#include "cloud/interceptor/http_interceptor.h"
#include "cloud/interceptor/token_source.h"
#include "cloud/model/auth_user.h"
#include "cloud/tb_storage.h"

#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {

inline constexpr qint64 kLogoutDelayMs = 1000;

struct RefreshTokenOptions {
    std::optional<QString> refreshToken;            // default: the held one
    bool notify = false;
    CloudHttpClient* internalHttpClient = nullptr;  // default: the client's own
    bool interceptRefreshToken = false;             // "Session expired!" when the token is not valid
};

class AlarmService;
class AssetService;
class AttributeService;
class DeviceService;
class EntityQueryService;
class EntityRelationService;
class OtaPackageService;
class TelemetryWebsocketService;
class UserService;
class WorkorderService;
class ZivService;

class ThingsboardClient final : public TokenSource {
public:
    // `onUserLoaded` is told, in a later turn of the event loop, after every change
    // of the login that notifies. The clock gives the time for token validity and the
    // log-out delay. The transport, settings, clock and storage outlive the client.
    ThingsboardClient(client::HttpTransport& transport, const client::SharedNetworkSettings& settings,
                      client::Clock& clock, TbStorage& storage, std::function<void()> onUserLoaded);
    // Requests still running end as failures ("shutting down") before it returns.
    ~ThingsboardClient() override;
    ThingsboardClient(const ThingsboardClient&) = delete;
    ThingsboardClient& operator=(const ThingsboardClient&) = delete;

    [[nodiscard]] QUrl baseUrl() const;

    [[nodiscard]] QCoro::Task<HttpReply> get(QString path, RequestOptions options = defaultHttpOptions(),
                                             QueryParams query = {});
    [[nodiscard]] QCoro::Task<HttpReply> post(QString path, RequestBody data = {}, QueryParams query = {},
                                              RequestOptions options = defaultHttpOptions());
    // DELETE (the word itself is taken).
    [[nodiscard]] QCoro::Task<HttpReply> deleteRequest(QString path, RequestOptions options = defaultHttpOptions(),
                                                       QueryParams query = {});

    // Restores the stored login: a valid access token is installed without a
    // request; otherwise the stored refresh token is used (or everything cleared).
    [[nodiscard]] QCoro::Task<> init();

    using RefreshOptions = RefreshTokenOptions;
    [[nodiscard]] QCoro::Task<> refreshJwtToken(RefreshOptions options = RefreshOptions());

    // Installs the pair and notifies.
    [[nodiscard]] QCoro::Task<> setUserFromJwtToken(QString accessToken, std::optional<QString> refreshToken);

    [[nodiscard]] bool isJwtTokenValid() const override;
    // False without an access token; otherwise sets "X-Authorization: Bearer <token>".
    bool applyAuthorizationHeader(RequestOptions& options) const override;
    [[nodiscard]] bool hasAccessToken() const override { return _accessToken.has_value(); }
    [[nodiscard]] QCoro::Task<> refreshForRequest(CloudHttpClient& http) override;

    // Ends the login on the platform (not waited for) and, after kLogoutDelayMs,
    // locally. Never fails.
    [[nodiscard]] QCoro::Task<> logout();

    // Posts the password change through the ZIV reply rule; the passwords never
    // reach a log line.
    [[nodiscard]] QCoro::Task<> changePassword(QString oldPassword, QString newPassword);

    // The entity, attribute, ZIV and work-order services: each made on first use and
    // then shared; they live as long as the client.
    [[nodiscard]] AssetService& getAssetService();
    [[nodiscard]] DeviceService& getDeviceService();
    [[nodiscard]] UserService& getUserService();
    [[nodiscard]] AlarmService& getAlarmService();
    [[nodiscard]] EntityQueryService& getEntityQueryService();
    [[nodiscard]] EntityRelationService& getEntityRelationService();
    [[nodiscard]] OtaPackageService& getOtaPackageService();
    [[nodiscard]] AttributeService& getAttributeService();
    [[nodiscard]] ZivService& getZivService();
    [[nodiscard]] WorkorderService& getWorkorderService();
    // The one telemetry WebSocket; made on first use, reset on every notifying change
    // of the login.
    [[nodiscard]] TelemetryWebsocketService& getTelemetryService();

    // Runs a reply parser in line (no worker threads).
    template <typename Parser, typename Input>
    [[nodiscard]] static auto compute(Parser parser, Input input) -> QCoro::Task<decltype(parser(input))>
    {
        co_return parser(std::move(input));
    }

    // Called first in every notifying change of the login: the telemetry WebSocket
    // registers its reset-with-close here when it is created.
    void setTelemetryReset(std::function<void()> reset) { _telemetryReset = std::move(reset); }

    [[nodiscard]] const std::optional<QString>& accessToken() const { return _accessToken; }
    [[nodiscard]] const std::optional<QString>& refreshToken() const { return _refreshToken; }
    [[nodiscard]] const std::optional<AuthUser>& authUser() const { return _authUser; }
    [[nodiscard]] bool refreshTokenPending() const override { return _refreshTokenPending; }

private:
    [[nodiscard]] QCoro::Task<HttpReply> _request(QByteArray method, QString path, QueryParams query, RequestBody body,
                                                  RequestOptions options);
    [[nodiscard]] bool _isTokenValid(const std::optional<QString>& token) const;
    [[nodiscard]] QCoro::Task<> _setUserFromJwtToken(std::optional<QString> accessToken,
                                                     std::optional<QString> refreshToken, bool notify);
    [[nodiscard]] QCoro::Task<> _clearJwtToken();
    void _forget();
    void _userLoaded();
    [[nodiscard]] QCoro::Task<> _postLogout();
    void _warnIfInsecure() const;
    // A wait on the token store that ends with client::Cancelled when the client goes
    // first: a keychain answering after quit resumes nothing of it.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> _stored(QCoro::Task<T> wait);

    client::HttpTransport& _transport;
    const client::SharedNetworkSettings& _settings;
    TbStorage& _storage;
    std::function<void()> _onUserLoaded;
    std::function<void()> _telemetryReset;
    client::Clock& _clock;
    bool _closing = false;
    // Queued notifications, waits and requests are owned by it and die with the client.
    QObject _context;
    CloudHttpClient _httpClient;
    HttpInterceptor _interceptor;

    bool _refreshTokenPending = false;
    // Raised by a log-out and by a new login: a refresh that started before either
    // belongs to a session that is gone, and its pair is never installed.
    quint64 _sessionGeneration = 0;
    std::optional<QString> _accessToken;
    std::optional<QString> _refreshToken;
    std::optional<AuthUser> _authUser;

    struct Services;
    std::unique_ptr<Services> _services;
};

}  // namespace cloud
