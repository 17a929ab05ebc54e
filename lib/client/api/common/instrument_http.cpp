/*
 * Sends GET and POST requests to an instrument and turns each outcome into a reply or an
 * HttpException. Both calls end in _send, which checks the address, starts the request, arms a
 * timer on the injected clock and waits. It then sorts the outcome in a fixed order: time-out,
 * refused redirect, bad status, other network error. The order matters because the earlier cases
 * also show up as network errors.
 */
#include "client/api/common/instrument_http.h"

#include "client/api/common/api_exception.h"
#include "client/common/clock.h"
#include "src/l10n/gen/app_l10n.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace client {
namespace {

struct ReplyDeleter {
    // The coroutine may be resumed from the reply's own finished signal, and Qt does not allow a
    // plain delete there.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool usableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An address without a scheme, such as "instrument.local", parses as a path with no host and
    // is refused.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

}  // namespace

InstrumentHttp::InstrumentHttp(int timeoutMs, Clock& clock) : _timeoutMs(timeoutMs), _clock(clock)
{
    // Instruments sit on the local network or the hotspot; a system proxy cannot reach them.
    _manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    _manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QCoro::Task<HttpReply> InstrumentHttp::get(QUrl url)
{
    return _send(QByteArrayLiteral("GET"), std::move(url), {});
}

QCoro::Task<HttpReply> InstrumentHttp::post(QUrl url, QByteArray jsonText)
{
    return _send(QByteArrayLiteral("POST"), std::move(url), std::move(jsonText));
}

// The arguments are taken by value because they must outlive the co_await, where a reference to a
// caller's temporary would dangle.
QCoro::Task<HttpReply> InstrumentHttp::_send(QByteArray verb, QUrl url, QByteArray body)
{
    if (!usableUrl(url))
        throw HttpException(HttpException::Kind::connection,
                            l10n::AppL10n::of().instrumentNoAddress(url.toString()), url);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        verb == "POST" ? _manager.post(request, body) : _manager.get(request));

    // The timer callback shares ownership of this flag and watches the reply through a QPointer,
    // so neither dangles if the callback runs after this coroutine is gone.
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> watched(reply.get());
    const Clock::TimerId timer = _clock.schedule(_timeoutMs, [watched, timedOut] {
        if (watched && watched->isRunning()) {
            *timedOut = true;
            // The flag is set first because abort emits finished, which may resume the waiting
            // coroutine inside this call.
            watched->abort();
        }
    });
    co_await reply.get();
    _clock.cancel(timer);

    // Tested before the error code, since an aborted reply reports a cancelled operation and would
    // pass for a connection failure.
    if (*timedOut)
        throw HttpException(HttpException::Kind::timeout,
                            l10n::AppL10n::of().instrumentTimedOut(_timeoutMs), url);

    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        throw HttpException(HttpException::Kind::redirectRefused,
                            l10n::AppL10n::of().instrumentRedirectRefused(reply->errorString()), url);

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // Qt reports a 404 as a network error as well, so the status is tested first and the caller
    // gets the instrument's reply with it.
    if (status > 0 && (status < 200 || status > 299)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        HttpReply failed = HttpReply::decode(status, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                                             reply->readAll());
        const QString text = l10n::AppL10n::of().instrumentHttpStatus(status, reason).trimmed();
        throw HttpException(HttpException::Kind::badStatus, text, url, std::move(failed));
    }
    // A good status can still come with an error when the transfer breaks off after the headers. A
    // status of 0 means that no HTTP answer came.
    if (error != QNetworkReply::NoError || status == 0)
        throw HttpException(HttpException::Kind::connection, reply->errorString(), url);

    co_return HttpReply::decode(status, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                                reply->readAll());
}

}  // namespace client
