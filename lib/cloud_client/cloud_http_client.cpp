/*
 * Turns an HttpRequest into one exchange over QNetworkAccessManager and gives back an HttpReply or
 * throws. The send method lets the interceptor prepare the request, then _transmit resolves and
 * checks the address, sends, waits under two timers and sorts the outcome. An HttpFailure from
 * either step goes to the interceptor's onError, which may send the request through this client
 * again, unless it was already a retry or the client is closing. The network manager, clock,
 * closing flag and interceptor are plain pointers and must outlive the requests in flight.
 */
#include "cloud_client/cloud_http_client.h"

#include "client/common/log.h"
#include "cloud_client/interceptor/http_interceptor.h"
#include "src/l10n/gen/app_l10n.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace cloud {
namespace {

// Qt warns against deleting a reply inside a handler of its finished signal, and the waiting
// coroutine may resume in just that place, so deletion is left to the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool declaresJson(const QByteArray& contentType)
{
    // Parameters are cut off first: "application/problem+json; charset=utf-8" becomes
    // "application/problem+json" and counts as JSON. An empty header still splits into one empty
    // element, so constFirst has something to return.
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

client::Json decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    if (body.isEmpty())
        return nullptr;
    // A body that declares JSON but does not parse falls through and is kept as text, so the
    // caller can still read it.
    if (declaresJson(contentType)) {
        if (auto value = client::json::tryParse(body))
            return std::move(*value);
    }
    return client::str(QString::fromUtf8(body));
}

bool isSocketFailure(QNetworkReply::NetworkError error)
{
    // These errors become Kind::socket in _transmit. What falls to the default, such as a failed
    // TLS handshake or a cancelled operation, becomes Kind::other.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

QByteArray encodedQuery(const QueryParams& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        // Key and value are encoded separately, so an '&' or '=' inside either cannot be taken for
        // a separator.
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

}  // namespace

bool isAllowedCloudAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

CloudHttpClient::CloudHttpClient(HttpClientConfig config, HttpInterceptor* interceptor)
    : _config(std::move(config)), _interceptor(interceptor)
{
}

QUrl CloudHttpClient::resolve(const HttpRequest& request) const
{
    const QUrl given(request.path);
    QUrl url = given.isRelative() ? _config.baseUrl.resolved(given) : given;
    if (!request.query.empty()) {
        // A query already in the path is kept and the parameters are added after it: "/x?a=1" with
        // b=2 gives "a=1&b=2". Both parts are percent-encoded by now, so StrictMode takes them as
        // they are.
        QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        if (!query.isEmpty())
            query += '&';
        url.setQuery(QString::fromLatin1(query + encodedQuery(request.query)), QUrl::StrictMode);
    }
    return url;
}

bool CloudHttpClient::isPlatformOrigin(const QUrl& url) const
{
    const QUrl& base = _config.baseUrl;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(base.scheme() == QLatin1String("https") ? 443 : 80)
        == base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

QCoro::Task<HttpReply> CloudHttpClient::send(HttpRequest request)
{
    // C++ does not allow co_await inside a catch handler, so the failure is stored here and dealt
    // with after the try blocks.
    std::exception_ptr failure;
    if (_interceptor) {
        try {
            _interceptor->onRequest(request);
        } catch (const HttpFailure&) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            // The request is passed as a copy: _transmit may strip a header from its own, while
            // this one stays whole for onError.
            co_return co_await _transmit(request);
        } catch (const HttpFailure&) {
            failure = std::current_exception();
        }
    }
    // A re-sent request's failure goes straight back to the step that re-sent it.
    if (!_interceptor || request.options.extras.isRetry || _isClosing())
        std::rethrow_exception(failure);
    co_return co_await _interceptor->onError(std::move(request), failure);
}

QCoro::Task<HttpReply> CloudHttpClient::_transmit(HttpRequest request)
{
    if (_isClosing())
        throw HttpFailure(HttpFailure::Kind::other, l10n::AppL10n::of().cloudClientClosing());
    const QUrl url = resolve(request);
    if (!isAllowedCloudAddress(url)) {
        throw HttpFailure(HttpFailure::Kind::refused,
                          l10n::AppL10n::of().cloudAddressNotHttps(
                              url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    }
    // The token is for the platform alone, whatever path a caller passed.
    if (!isPlatformOrigin(url))
        request.options.removeHeader(kAuthorizationHeader);

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Only a default: setRawHeader replaces an earlier value of the same name, so the caller's
    // headers come after it and a raw body's own type comes last.
    req.setRawHeader("Content-Type", "application/json");
    for (const auto& [name, value] : request.options.headers)
        req.setRawHeader(name, value);
    QByteArray body;
    if (const auto* value = std::get_if<client::Json>(&request.body)) {
        body = client::json::dump(*value);
    } else if (const auto* raw = std::get_if<RawBody>(&request.body)) {
        body = raw->bytes;
        // A raw body names its own type (a multipart form carries its boundary there).
        if (!raw->contentType.isEmpty())
            req.setRawHeader("Content-Type", raw->contentType);
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        _config.network->sendCustomRequest(req, request.method, body));
    // Shared with the timer callbacks, so that one firing after this coroutine's frame is gone
    // still writes to live memory. The QPointer likewise turns null once the reply is deleted.
    auto timedOut = std::make_shared<bool>(false);
    auto connectTimedOut = std::make_shared<bool>(false);
    const QPointer<QNetworkReply> watched(reply.get());
    client::Clock* clock = _config.clock;
    // Aborting makes the reply emit finished, which is what resumes the co_await below. The flag
    // is set first, since the abort may resume it at once.
    const auto timer = clock->schedule(_config.timeoutMs, [watched, timedOut] {
        *timedOut = true;
        if (watched)
            watched->abort();
    });
    // A reused connection never starts connecting, so it never arms this one.
    auto connectTimer = std::make_shared<client::Clock::TimerId>(0);
    QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, reply.get(),
                     [clock, watched, connectTimer, connectTimedOut, ms = _config.connectTimeoutMs] {
                         *connectTimer = clock->schedule(ms, [watched, connectTimedOut] {
                             *connectTimedOut = true;
                             if (watched)
                                 watched->abort();
                         });
                     });
    // Once the request is sent, only the overall timer still limits the wait.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), [clock, connectTimer] {
        clock->cancel(*connectTimer);
    });
    co_await reply.get();
    clock->cancel(timer);
    clock->cancel(*connectTimer);

    HttpReply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        result.statusCode = status.toInt();
    result.statusText = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    result.headers = reply->rawHeaderPairs();
    result.data = decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Just the method and path go into this log label; the query is left out.
    const QString where = QString::fromLatin1(request.method) + QLatin1Char(' ') + url.path();

    // The flags are checked before the status and error, because an aborted reply reports only a
    // cancelled operation. With the default limits, a host that cannot be connected to fails after
    // 15000 ms as socket, and one that connects but does not answer fails after 30000 ms as
    // timeout.
    if (*connectTimedOut) {
        client::debugLog(QStringLiteral("Cloud request could not connect in time: ") + where);
        throw HttpFailure(HttpFailure::Kind::socket,
                          QStringLiteral("Connecting timed out after %1 ms").arg(_config.connectTimeoutMs));
    }
    if (*timedOut) {
        client::debugLog(QStringLiteral("Cloud request timed out: ") + where);
        throw HttpFailure(HttpFailure::Kind::timeout,
                          l10n::AppL10n::of().cloudRequestTimedOut(_config.timeoutMs));
    }
    // The flag may have been set during the wait, and then even a 200 is dropped.
    if (_isClosing())
        throw HttpFailure(HttpFailure::Kind::other, l10n::AppL10n::of().cloudClientClosing());
    if (result.statusCode) {
        // Integer division sorts by hundreds: 204 / 100 is 2 and passes, 304 / 100 is 3 and is
        // thrown with the reply attached.
        if (*result.statusCode / 100 == 2 && reply->error() == QNetworkReply::NoError)
            co_return result;
        // The status arrives before the body, so a connection lost midway leaves a 2xx together
        // with an error. It is thrown without the reply, so that a partial body is not taken for
        // the answer.
        if (*result.statusCode / 100 == 2) {
            client::debugLog(QStringLiteral("Cloud reply cut short: %1 -> %2").arg(where, reply->errorString()));
            throw HttpFailure(HttpFailure::Kind::socket, reply->errorString());
        }
        client::debugLog(QStringLiteral("Cloud request failed: %1 -> %2").arg(where).arg(*result.statusCode));
        throw HttpFailure(HttpFailure::Kind::status, QStringLiteral("HTTP status %1").arg(*result.statusCode),
                          std::move(result));
    }
    client::debugLog(QStringLiteral("Cloud request failed: %1 -> %2").arg(where, reply->errorString()));
    throw HttpFailure(isSocketFailure(reply->error()) ? HttpFailure::Kind::socket : HttpFailure::Kind::other,
                      reply->errorString());
}

}  // namespace cloud
