/*
 * Sends requests to an instrument and decides which failures become exceptions. An RPC runs from
 * call() through _exchange and postRpc to _sendRpc, which picks the local address or the relay and
 * logs failures; on the way back _exchange logs the reply and judges refusals. Plain get and post
 * skip that choice: they wait for a base address if there is none and then go straight to _send,
 * which the local RPC leg shares. The base address and its wake object tie rebase() to those
 * waits.
 */
#include "instrument/rpc/wy_api_client.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "base/redact.h"
#include "base/safe_path.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/common/api_utils.h"
#include "instrument/rpc/rpc_relay.h"

namespace client {
namespace {

// A request as the debug log writes it: its text form, secrets masked.
QString requestText(const Json& request)
{
    return valueText(redacted(request));
}

void logRefused(const Json& request, const HttpReply& reply)
{
    debugLog(QStringLiteral("rpc-error-request: ") + requestText(request));
    debugLog(QStringLiteral("rpc-error-response: "), reply);
}

}  // namespace

WyApiClient::WyApiClient(HttpTransport& transport, const SharedNetworkSettings& settings, Clock& clock,
                         RpcRelay* relay, QObject* parent)
    : QObject(parent), _transport(transport), _settings(settings), _clock(clock), _relay(relay)
{
}

QString WyApiClient::newPlatformBrokerHost() const
{
    return _settings.get().newPlatformBrokerHost;
}

void WyApiClient::rebase(const QString& url)
{
    // Stored before the wake object goes, so a wait that ends because of it finds the new address.
    // Any rebase ends the waits, even one to an empty address.
    _baseUrl = url;
    delete _baseUrlWake.data();  // ends every wait for a base address
    Q_EMIT baseUrlChanged();
}

QCoro::Task<> WyApiClient::tryWaitBaseUrlUpdateOnce()
{
    if (!_baseUrl.isEmpty())
        co_return;
    // Waits running at the same time share one wake object. After rebase() deletes it the QPointer
    // reads null, and the next wait makes a new one.
    if (!_baseUrlWake)
        _baseUrlWake = new QObject(this);
    const QPointer<WyApiClient> self(this);
    const QObject* wake = _baseUrlWake.data();
    try {
        // A time-out returns normally. Cancelled has two causes: rebase() deleted the wake object,
        // which is swallowed so the caller goes on, or the client is being destroyed. QObject
        // clears its QPointers before deleting its children, so `self` is already null in the
        // second case.
        co_await _clock.sleep(kBaseUrlWaitMs, wake);
    } catch (const Cancelled&) {
        if (!self)
            throw;  // the client itself is gone
    }
}

QCoro::Task<HttpReply> WyApiClient::_send(QByteArray verb, QUrl url, QByteArray body)
{
    OutgoingRequest request;
    request.method = std::move(verb);
    request.url = std::move(url);
    // Reads request.method because `verb` has been moved from.
    if (request.method == "POST")
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = std::move(body);
    const HttpPolicy policy = instrumentPolicy(_settings.get());
    HttpReply reply = co_await _transport.send(std::move(request), policy, this);
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::get(QString path)
{
    co_await tryWaitBaseUrlUpdateOnce();
    const QUrl target = _localUrl(path);
    HttpReply reply = co_await _send(QByteArrayLiteral("GET"), target, QByteArray());
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::post(QString path, Json data)
{
    co_await tryWaitBaseUrlUpdateOnce();
    const QUrl target = _localUrl(path);
    const QByteArray body = json::dump(data);
    HttpReply reply = co_await _send(QByteArrayLiteral("POST"), target, body);
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::postRpc(Json request)
{
    // Serialized in its own statement: inside the call below, the move of `request` could happen
    // first and leave an emptied value to dump.
    QByteArray jsonText = json::dump(request);
    return _sendRpc(std::move(request), std::move(jsonText));
}

QCoro::Task<HttpReply> WyApiClient::_sendRpc(Json request, QByteArray jsonText)
{
    // Tells the handlers below which leg failed: a local failure logs the reply it carries, or
    // null, and any other logs the error's own text.
    bool localLeg = false;
    try {
        if (!_baseUrl.isEmpty()) {
            localLeg = true;
            traceLog(QStringLiteral("尝试通过本地网络连接发送rpc"));
            const QUrl target = _localUrl(QStringLiteral("/api/rpc"));
            HttpReply reply = co_await _send(QByteArrayLiteral("POST"), target, jsonText);
            co_return reply;
        }
        const bool loggedIn = _relay && _relay->isLoggedIn();
        // An id that safePathSegment rejects counts as no id, so it ends in NoTransportError
        // instead of becoming part of the relay path.
        const auto segment = _deviceUuid ? safePathSegment(*_deviceUuid) : std::nullopt;
        if (!loggedIn || !segment)
            throw NoTransportError();
        traceLog(QStringLiteral("尝试通过云端发送rpc"));
        HttpReply reply = co_await _relay->postTwoWay(*segment, jsonText);
        co_return reply;
    } catch (const Cancelled&) {
        throw;  // the client is gone: nothing of it is touched
    } catch (const TransportError& failure) {
        debugLog(QStringLiteral("rpc-error-request: ") + requestText(request));
        if (!localLeg)
            debugLog(QStringLiteral("rpc-error: ") + describeError(failure));
        else if (failure.reply())
            debugLog(QStringLiteral("rpc-error-response: "), *failure.reply());
        else
            debugLog(QStringLiteral("rpc-error-response: null"));
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("rpc-error-request: ") + requestText(request));
        debugLog(QStringLiteral("rpc-error: ") + describeError(failure));
        throw;
    }
}

QCoro::Task<HttpReply> WyApiClient::_exchange(RpcMethod method, Json params)
{
    const Json request = rpcRequest(method.name, std::move(params));
    // Passes a copy, since the request is needed again if the reply turns out to be a refusal.
    HttpReply reply = co_await postRpc(request);
    if (method.logPrefix)
        debugLog(QString::fromUtf8(method.logPrefix), reply);
    // Only rows marked `refusal` throw here. A refused setWifi ends in RpcRefusedError, while a
    // refused getWifi goes on to its reader.
    if (method.judgement == RpcJudgement::refusal && isExplicitRefusal(reply)) {
        logRefused(request, reply);
        throw RpcRefusedError(std::move(reply));
    }
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::_postAccepted(QString path, Json data)
{
    HttpReply reply = co_await post(path, data);
    if (isExplicitRefusal(reply)) {
        // Logged before the reply is moved into the exception.
        logRefused(data, reply);
        throw RpcRefusedError(std::move(reply));
    }
    co_return reply;
}

QUrl WyApiClient::_localUrl(const QString& path) const
{
    QUrl url(_baseUrl);
    url.setPath(path);
    return url;
}

}  // namespace client
