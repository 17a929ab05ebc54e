/*
 * Sends the cloud requests and keeps the login they carry. The HTTP methods meet in _request,
 * which turns failures into ThingsboardError but lets client::Cancelled through, since that means
 * the client is gone and its members must not be touched. Login, restore, refresh and log-out
 * install or clear tokens through _setUserFromJwtToken, which changes memory first and storage
 * after. Because these coroutines can overlap at each wait, _sessionGeneration orders them: a
 * refresh notes it at the start and drops its outcome if a login or log-out has raised it since.
 */
#include "cloud/thingsboard_client.h"
#include "cloud/thingsboard_client_services.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "cloud/error/to_thingsboard_error.h"
#include "cloud/jwt.h"
#include "cloud/owned_wait.h"

#include <QMetaObject>

namespace cloud {
namespace {

// Whether the platform turned a token refresh down: a 4xx other than 408 (its
// time-out) and 429 (too many requests). A refresh that never reached it, or met
// its own trouble (5xx), is no refusal.
bool isRefreshRefusal(const std::exception_ptr& failure)
{
    // Stays empty when the failure carries no HTTP status, and that counts as no refusal. So 401
    // gives true, while 408, 503 and a lost connection give false.
    std::optional<int> status;
    try {
        std::rethrow_exception(failure);
    } catch (const client::TransportError& e) {
        if (e.reply() && e.reply()->status > 0)
            status = e.reply()->status;
    } catch (const ThingsboardError& e) {
        status = e.status;
    } catch (...) {
    }
    return status && *status >= 400 && *status <= 499 && *status != 408 && *status != 429;
}

}  // namespace

ThingsboardClient::ThingsboardClient(client::HttpTransport& transport, const client::SharedNetworkSettings& settings,
                                     client::Clock& clock, TbStorage& storage, std::function<void()> onUserLoaded)
    : _transport(transport),
      _settings(settings),
      _storage(storage),
      _onUserLoaded(std::move(onUserLoaded)),
      _clock(clock),
      _httpClient(HttpClientConfig{&_transport, &_settings, &_context, &_closing}),
      _interceptor(*this, _httpClient),
      _services(std::make_unique<Services>())
{
    // The interceptor is constructed with _httpClient, so the link back to it can be made only
    // once both exist.
    _httpClient.setInterceptor(&_interceptor);
    _warnIfInsecure();
    // With _context as the receiver the connection ends when _context is destroyed, so the lambda
    // cannot run on a client that is gone.
    QObject::connect(&_settings, &client::SettingsNotifier::changed, &_context, [this] { _warnIfInsecure(); });
}

ThingsboardClient::~ThingsboardClient()
{
    // Requests still running end now, as failures, while everything they touch exists.
    _closing = true;
    // The flag goes up before the abort, so code resumed by the abort already finds _closing set.
    _transport.abort(&_context);
}

QUrl ThingsboardClient::baseUrl() const
{
    return _settings.get().platformBaseUrl;
}

template <typename T>
QCoro::Task<T> ThingsboardClient::_stored(QCoro::Task<T> wait)
{
    return untilOwnerGone(&_context, std::move(wait));
}

void ThingsboardClient::_warnIfInsecure() const
{
    const QUrl base = baseUrl();
    // This only warns and stops no request. Path, query and user info are cut from the logged
    // address, which keeps credentials written into it out of the log.
    if (!isAllowedCloudAddress(base))
        client::warnLog(QStringLiteral("The cloud platform address is not https; every cloud request will be refused: ")
                        + base.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo));
}

QCoro::Task<HttpReply> ThingsboardClient::_request(QByteArray method, QString path, QueryParams query,
                                                   RequestBody body, RequestOptions options)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    request.options = std::move(options);
    std::exception_ptr failure;
    try {
        co_return co_await _httpClient.send(std::move(request));
    } catch (const client::Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    throw toThingsboardError(failure);
}

QCoro::Task<HttpReply> ThingsboardClient::get(QString path, RequestOptions options, QueryParams query)
{
    return _request("GET", std::move(path), std::move(query), RequestBody(), std::move(options));
}

QCoro::Task<HttpReply> ThingsboardClient::post(QString path, RequestBody data, QueryParams query,
                                               RequestOptions options)
{
    return _request("POST", std::move(path), std::move(query), std::move(data), std::move(options));
}

QCoro::Task<HttpReply> ThingsboardClient::deleteRequest(QString path, RequestOptions options, QueryParams query)
{
    return _request("DELETE", std::move(path), std::move(query), RequestBody(), std::move(options));
}

bool ThingsboardClient::_isTokenValid(const std::optional<QString>& token) const
{
    if (!token)
        return false;
    // A token that cannot be read counts as invalid: the error is printed and not passed on, so a
    // damaged stored token leads to a refresh instead of a failure.
    try {
        return isJwtUnexpired(*token, _clock.nowMs());
    } catch (const std::exception& e) {
        client::consolePrint(QStringLiteral("ThingsboardClient._isTokenValid: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool ThingsboardClient::isJwtTokenValid() const { return _isTokenValid(_accessToken); }

bool ThingsboardClient::applyAuthorizationHeader(RequestOptions& options) const
{
    // Tests only that a token is held, not whether it has expired; isJwtTokenValid answers that.
    if (!_accessToken)
        return false;
    options.setHeader(kAuthorizationHeader, "Bearer " + _accessToken->toUtf8());
    return true;
}

// Clears the login in memory only. Deleting the stored pair is a separate step that can wait or
// fail.
void ThingsboardClient::_forget()
{
    _accessToken.reset();
    _refreshToken.reset();
    _authUser.reset();
}

void ThingsboardClient::_userLoaded()
{
    // The reset runs right here, whereas _onUserLoaded is queued and so never runs inside the
    // coroutine that changed the login.
    if (_telemetryReset)
        _telemetryReset();
    if (_onUserLoaded)
        QMetaObject::invokeMethod(&_context, [this] { _onUserLoaded(); }, Qt::QueuedConnection);
}

// No access token clears memory and storage; one that cannot be decoded does the same, notifies if
// asked, and then throws; a good one is installed and stored. Memory changes before the first
// storage wait, so requests made during that wait already see the new state. If storage fails, the
// change in memory stays but the notification is not reached.
QCoro::Task<> ThingsboardClient::_setUserFromJwtToken(std::optional<QString> accessToken,
                                                      std::optional<QString> refreshToken, bool notify)
{
    if (!accessToken) {
        _forget();
        co_await _stored(_storage.deleteItem(QString::fromLatin1(kJwtTokenKey)));
        co_await _stored(_storage.deleteItem(QString::fromLatin1(kRefreshTokenKey)));
    } else {
        // The failure is kept for later because C++ allows no co_await inside a catch block, and
        // the stored pair has to be deleted before the failure is thrown on.
        std::exception_ptr decodeFailure;
        std::optional<AuthUser> user;
        try {
            // Decoded before the members are assigned, so a bad token is never held beside the
            // previous token's _authUser.
            user = AuthUser::fromClaims(decodeJwtClaims(*accessToken));
        } catch (...) {
            decodeFailure = std::current_exception();
        }
        if (decodeFailure) {
            _forget();
            co_await _stored(_storage.deleteItem(QString::fromLatin1(kJwtTokenKey)));
            co_await _stored(_storage.deleteItem(QString::fromLatin1(kRefreshTokenKey)));
            if (notify)
                _userLoaded();
            std::rethrow_exception(decodeFailure);
        }
        _accessToken = accessToken;
        _refreshToken = refreshToken;
        _authUser = std::move(user);
        co_await _stored(_storage.setItem(QString::fromLatin1(kJwtTokenKey), *accessToken));
        // A login without a refresh token deletes the stored one; otherwise the next start would
        // pair the new access token with a refresh token from an earlier login.
        if (refreshToken)
            co_await _stored(_storage.setItem(QString::fromLatin1(kRefreshTokenKey), *refreshToken));
        else
            co_await _stored(_storage.deleteItem(QString::fromLatin1(kRefreshTokenKey)));
    }
    if (notify)
        _userLoaded();
}

QCoro::Task<> ThingsboardClient::_clearJwtToken()
{
    return _setUserFromJwtToken(std::nullopt, std::nullopt, true);
}

QCoro::Task<> ThingsboardClient::setUserFromJwtToken(QString accessToken, std::optional<QString> refreshToken)
{
    // Raised before the first storage wait, so a refresh whose reply arrives while the new pair is
    // being stored is already out of date.
    ++_sessionGeneration;
    return _setUserFromJwtToken(std::move(accessToken), std::move(refreshToken), true);
}

QCoro::Task<> ThingsboardClient::init()
{
    std::exception_ptr failure;
    try {
        const auto access = co_await _stored(_storage.getItem(QString::fromLatin1(kJwtTokenKey)));
        const auto refresh = co_await _stored(_storage.getItem(QString::fromLatin1(kRefreshTokenKey)));
        if (_isTokenValid(access)) {
            co_await _setUserFromJwtToken(access, refresh, true);
        } else {
            // With nothing stored and no token held, this refresh sends no request: it clears,
            // notifies and ends without a failure, because interceptRefreshToken stays false.
            RefreshOptions options;
            options.refreshToken = refresh;
            options.notify = true;
            co_await refreshJwtToken(options);
        }
    } catch (const client::Cancelled&) {
        throw;  // the client is gone: nothing of it is touched
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw toThingsboardError(failure);
}

QCoro::Task<> ThingsboardClient::refreshJwtToken(RefreshOptions options)
{
    // Goes up before the first wait and comes down near the end, on success and failure alike. A
    // cancelled wait leaves it alone, since the member may no longer exist.
    _refreshTokenPending = true;
    const std::optional<QString> token = options.refreshToken ? options.refreshToken : _refreshToken;
    // If 3 is noted here and a login during the request raises the counter to 4, the reply is
    // dropped.
    const quint64 generation = _sessionGeneration;
    std::exception_ptr failure;
    bool superseded = false;
    // Only the platform's no ends the session; a refresh that could not reach it
    // keeps the pair, and the next request or reconnection tries again.
    bool refused = true;
    // The refresh token's own expiry is checked first, so an expired one ends the login without a
    // request.
    if (_isTokenValid(token)) {
        try {
            HttpRequest request;
            request.method = "POST";
            request.path = QStringLiteral("/api/auth/token");
            request.body = refreshTokenRequest(*token);
            request.options = defaultHttpOptions();
            CloudHttpClient& http = options.internalHttpClient ? *options.internalHttpClient : _httpClient;
            HttpReply reply;
            try {
                reply = co_await http.send(std::move(request));
            } catch (const client::Cancelled&) {
                throw;
            } catch (...) {
                // Only a failed send is judged by its status. Once a reply has arrived, refused
                // keeps its initial true, so a body that cannot be read or a token without an
                // expiry ends the session.
                refused = isRefreshRefusal(std::current_exception());
                throw;
            }
            // A log-out or another login while the reply was on its way: installing
            // this pair, or clearing on its failure, would undo what came after.
            superseded = generation != _sessionGeneration;
            if (!superseded) {
                const LoginResponse login = LoginResponse::fromJson(reply.body);
                // Without an expiry the token would count as expired at once, and
                // every request after would refresh again: end the session instead.
                if (!hasJwtExpiry(login.token))
                    throw ThingsboardError(l10n::AppL10n::of().cloudTokenWithoutExpiry(), ThingsBoardErrorCode::general);
                // Goes to the private method, which leaves _sessionGeneration as it is: a refresh
                // continues the session and must not look like a new login.
                co_await _setUserFromJwtToken(login.token, login.refreshToken, options.notify);
            }
        } catch (const client::Cancelled&) {
            throw;  // the client is gone: nothing of it is touched
        } catch (...) {
            failure = std::current_exception();
            // Compared again because a failed send skips the check above, and because the session
            // can also change while the new pair is being stored.
            superseded = generation != _sessionGeneration;
        }
        // Tested before the refusal, so that a refused refresh of an old session cannot clear the
        // tokens of a newer login.
        if (superseded) {
            client::debugLog(QStringLiteral("A token refresh ended after the session it belonged to; its outcome is dropped"));
            // A request waiting on it goes out once more with a login made meanwhile;
            // after a log-out it has none to go with.
            failure = options.interceptRefreshToken && !isJwtTokenValid()
                ? std::make_exception_ptr(
                      ThingsboardError(QStringLiteral("Session expired!"), ThingsBoardErrorCode::jwtTokenExpired))
                : nullptr;
        } else if (failure && refused) {
            // A failure to clear is only logged; the caller still gets the failure of the refresh
            // itself.
            try {
                co_await _clearJwtToken();
            } catch (const client::Cancelled&) {
                throw;
            } catch (...) {
                client::debugLog(QStringLiteral("Clearing the tokens after a failed refresh failed too"));
            }
        } else if (failure) {
            client::debugLog(QStringLiteral("The token refresh did not reach the platform; the session is kept"));
        }
    } else {
        // Without a usable refresh token the login is cleared locally. That counts as success
        // unless interceptRefreshToken is set, in which case a waiting request needs the "Session
        // expired!" failure to stop it.
        try {
            co_await _clearJwtToken();
        } catch (const client::Cancelled&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure && options.interceptRefreshToken) {
            failure = std::make_exception_ptr(
                ThingsboardError(QStringLiteral("Session expired!"), ThingsBoardErrorCode::jwtTokenExpired));
        }
    }
    _refreshTokenPending = false;
    if (failure)
        throw toThingsboardError(failure);
}

QCoro::Task<> ThingsboardClient::refreshForRequest(CloudHttpClient& http)
{
    // notify stays false, so a token renewed in the middle of a request neither resets the
    // telemetry nor calls _onUserLoaded. A refresh that ends the session still does both, through
    // _clearJwtToken.
    RefreshOptions options;
    options.internalHttpClient = &http;
    options.interceptRefreshToken = true;
    co_await refreshJwtToken(options);
}

QCoro::Task<> ThingsboardClient::_postLogout()
{
    try {
        co_await post(QStringLiteral("/api/auth/logout"));
    } catch (const ThingsboardError& e) {
        client::debugLog(QStringLiteral("Cloud logout request failed: ") + e.message.value_or(QString()));
    }
}

QCoro::Task<> ThingsboardClient::logout()
{
    // Started first, while the access token is still held to authorise it; the one-second pause
    // gives the request time to leave before the token is dropped.
    client::launch(_postLogout(), QStringLiteral("cloud logout request"));
    try {
        co_await _clock.sleep(kLogoutDelayMs, &_context);
        // Raised just before the clearing, so a refresh still under way cannot install its pair
        // after the log-out.
        ++_sessionGeneration;
        co_await _clearJwtToken();
    } catch (const client::Cancelled&) {
        throw;  // the client is gone: nothing of it is touched
    } catch (...) {
        client::debugLog(QStringLiteral("Logout could not clear the stored tokens"));
        // The failure may have come before or after the members were reset, so the steps in memory
        // are done again. The notification is needed here because _setUserFromJwtToken does not
        // reach its own when storage throws.
        ++_sessionGeneration;
        _forget();
        _userLoaded();
    }
}

}  // namespace cloud
