/*
 * Turns a request into an exchange on the shared transport and routes its failures. send lets the
 * interceptor prepare the request, hands a copy to _transmit, and gives a failure to the
 * interceptor's onError, which may answer in its place. _transmit resolves the URL, checks the
 * address, settles headers and body, and awaits the transport. The closing flag is checked before
 * sending and again after the wait, because shutdown can begin while the coroutine is suspended.
 */
#include "cloud/cloud_http_client.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/interceptor/http_interceptor.h"

#include <QHostAddress>

namespace cloud {
namespace {

// Keys and values are escaped separately, so a separator inside a value stays data: key a with
// value 1&2 goes out as a=1%262.
QByteArray encodedQuery(const QueryParams& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

ThingsboardError closingError()
{
    return ThingsboardError(l10n::AppL10n::of().cloudClientClosing(), ThingsBoardErrorCode::general);
}

}  // namespace

bool isAllowedCloudAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws"))
        return false;
    const QString host = url.host();
    // The host name is not looked up: apart from localhost, only a literal loopback IP passes, as
    // another name gives a null QHostAddress.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

CloudHttpClient::CloudHttpClient(HttpClientConfig config, HttpInterceptor* interceptor)
    : _config(config), _interceptor(interceptor)
{
}

QUrl CloudHttpClient::baseUrl() const
{
    return _config.settings->get().platformBaseUrl;
}

QUrl CloudHttpClient::resolve(const HttpRequest& request) const
{
    const QUrl given(request.path);
    QUrl url = given.isRelative() ? baseUrl().resolved(given) : given;
    // Parameters are added to a query already in the path, not put in its place. The text is
    // encoded by now, so StrictMode takes it as written.
    if (!request.query.empty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        if (!query.isEmpty())
            query += '&';
        url.setQuery(QString::fromLatin1(query + encodedQuery(request.query)), QUrl::StrictMode);
    }
    return url;
}

bool CloudHttpClient::isPlatformOrigin(const QUrl& url) const
{
    const QUrl base = baseUrl();
    // Fills in a missing port, so an https platform address without one matches the same host with
    // an explicit 443.
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && url.port(defaultPort) == base.port(defaultPort);
}

QCoro::Task<HttpReply> CloudHttpClient::send(HttpRequest request)
{
    // co_await is not allowed inside a catch block, so the failure is kept here and onError is
    // awaited after the handlers.
    std::exception_ptr failure;
    if (_interceptor) {
        try {
            // A refusal here skips the sending but still reaches onError below, unless the request
            // is a retry or the client is closing.
            _interceptor->onRequest(request);
        } catch (const ThingsboardError&) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            // _transmit takes the request by value, so a token header it strips is still in this
            // one when onError gets it.
            co_return co_await _transmit(request);
        } catch (const client::TransportError&) {
            failure = std::current_exception();
        } catch (const ThingsboardError&) {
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
        throw closingError();
    const QUrl url = resolve(request);
    if (!isAllowedCloudAddress(url)) {
        throw ThingsboardError(l10n::AppL10n::of().cloudAddressNotHttps(
                                   url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo)),
                               ThingsBoardErrorCode::general);
    }
    // The token is for the platform alone, whatever path a caller passed.
    if (!isPlatformOrigin(url))
        request.options.removeHeader(kAuthorizationHeader);

    client::OutgoingRequest out;
    out.method = request.method;
    out.url = url;
    // A Content-Type header replaces this default, and a body's own type replaces both; the header
    // is kept out of the list so that it is sent once.
    QByteArray contentType = "application/json";
    for (const auto& [name, value] : request.options.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value;
        else
            out.headers.append({name, value});
    }
    if (const auto* value = std::get_if<client::Json>(&request.body)) {
        out.body = client::json::dump(*value);
    } else if (const auto* raw = std::get_if<RawBody>(&request.body)) {
        out.body = raw->bytes;
        // A raw body names its own type (a multipart form carries its boundary there).
        if (!raw->contentType.isEmpty())
            contentType = raw->contentType;
    } else if (const auto* streamed = std::get_if<StreamedBody>(&request.body)) {
        out.bodySource = streamed->source;
        if (!streamed->contentType.isEmpty())
            contentType = streamed->contentType;
    }
    out.headers.prepend({QByteArray("Content-Type"), contentType});
    // The log label holds the method and path only, without the query.
    const QString where = QString::fromLatin1(request.method) + QLatin1Char(' ') + url.path();
    const client::HttpPolicy policy = client::cloudPolicy(_config.settings->get());
    std::exception_ptr failure;
    try {
        HttpReply reply = co_await _config.transport->send(std::move(out), policy, _config.owner);
        // A reply that arrives during shutdown is dropped, and the closing error below is thrown
        // instead.
        if (!_isClosing())
            co_return reply;
    } catch (const client::TransportError& e) {
        client::debugLog(QStringLiteral("Cloud request failed: %1 -> %2").arg(where, e.message()));
        failure = std::current_exception();
    }
    if (_isClosing())
        throw closingError();
    // Reached only with a stored failure: a reply has either been returned or met the closing
    // error.
    std::rethrow_exception(failure);
}

}  // namespace cloud
