/*
 * Sends plain HTTP requests, and RPC requests either to the local base URL or through the relay.
 * Plain get and post first give an unset base URL one chance to arrive, while RPC takes whichever
 * transport is available at once. RPC helpers build a method-and-params object that passes through
 * postRpc to _sendRpc, where the transport is chosen and failures are logged. _rpc hands the reply
 * back as it came, whereas _command and _postAccepted turn an explicit refusal into an
 * RpcRefusedError.
 */
#include "client/api/wy_api_client.h"

#include "client/api/common/api_error.h"
#include "client/api/common/api_exception.h"
#include "client/api/common/rpc_log.h"
#include "client/api/rpc_relay.h"
#include "client/common/clock.h"
#include "client/common/log.h"
#include "client/common/safe_path.h"

#include <coroutine>
#include <memory>

namespace client {
namespace {

// Resumes the waiting coroutine at the first baseUrlChanged or when the clock runs out,
// whichever comes first, and stops listening to the other.
struct BaseUrlChangeAwaiter {
    WyApiClient& client;
    Clock& clock;
    qint64 timeoutMs;

    struct State {
        std::coroutine_handle<> handle;
        QMetaObject::Connection connection;
        Clock::TimerId timer = 0;
        Clock* clock = nullptr;
        bool done = false;
    };

    // The signal and the timer share one State, so whichever comes second finds done set and
    // returns. Resuming the same suspended coroutine twice would be undefined behaviour.
    static void finish(const std::shared_ptr<State>& state)
    {
        if (state->done)
            return;
        // The flag is set and both sources are released before resume(), because resume() runs the
        // waiting coroutine inside this call and may trigger further signals before it returns.
        state->done = true;
        QObject::disconnect(state->connection);
        state->clock->cancel(state->timer);
        state->handle.resume();
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Kept on the heap because the awaiter belongs to the coroutine's frame, which can be gone
        // before the last callback lets go of the state.
        auto state = std::make_shared<State>();
        state->handle = handle;
        state->clock = &clock;
        state->connection = QObject::connect(&client, &WyApiClient::baseUrlChanged, &client, [state] { finish(state); });
        state->timer = clock.schedule(timeoutMs, [state] { finish(state); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

WyApiClient::WyApiClient(const NetworkSettings& settings, Clock& clock, RpcRelay* relay, QObject* parent)
    : QObject(parent),
      _clock(clock),
      _http(settings.instrumentRequestTimeoutMs, clock),
      _relay(relay),
      _newPlatformBrokerHost(settings.newPlatformBrokerHost)
{
}

// Emits even if url is unchanged or empty, and any emission ends the wait of a pending get or
// post.
void WyApiClient::rebase(const QString& url)
{
    _baseUrl = url;
    Q_EMIT baseUrlChanged();
}

// Returns at once if a base URL is set. Otherwise it waits for one change or kBaseUrlWaitMs; a
// timeout is not reported, so the caller carries on the same way in both cases.
QCoro::Task<> WyApiClient::tryWaitBaseUrlUpdateOnce()
{
    if (!_baseUrl.isEmpty())
        co_return;
    co_await BaseUrlChangeAwaiter{*this, _clock, kBaseUrlWaitMs};
}

QCoro::Task<HttpReply> WyApiClient::get(QString url)
{
    co_await tryWaitBaseUrlUpdateOnce();
    const QUrl target(url);
    HttpReply reply = co_await _http.get(target);
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::post(QString url, Json data)
{
    co_await tryWaitBaseUrlUpdateOnce();
    const QUrl target(url);
    const QByteArray body = json::dump(data);
    HttpReply reply = co_await _http.post(target, body);
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::postRpc(Json request)
{
    // Dumped in its own statement because the next one moves request away, and the evaluation
    // order of call arguments is not fixed.
    QByteArray jsonText = json::dump(request);
    return _sendRpc(std::move(request), std::move(jsonText));
}

// jsonText is what gets sent; request is kept only for the failure log. With a base URL set, a
// failed local attempt is logged and rethrown, with no second try through the relay.
QCoro::Task<HttpReply> WyApiClient::_sendRpc(Json request, QByteArray jsonText)
{
    // Tells the HttpException handler which transport failed, since the response text is logged
    // only for the local one.
    bool localLeg = false;
    try {
        if (!_baseUrl.isEmpty()) {
            localLeg = true;
            traceLog(QStringLiteral("尝试通过本地网络连接发送rpc"));
            const QUrl target(_baseUrl + QStringLiteral("/api/rpc"));
            HttpReply reply = co_await _http.post(target, jsonText);
            co_return reply;
        }
        const bool loggedIn = _relay && _relay->isLoggedIn();
        // A missing uuid and one for which safePathSegment gives nothing both end in
        // NoTransportError, just like a relay that is absent or not logged in.
        const auto segment = _deviceUuid ? safePathSegment(*_deviceUuid) : std::nullopt;
        if (!loggedIn || !segment)
            throw NoTransportError();
        traceLog(QStringLiteral("尝试通过云端发送rpc"));
        HttpReply reply = co_await _relay->postTwoWay(*segment, jsonText);
        co_return reply;
    } catch (const HttpException& failure) {
        debugLog(QStringLiteral("rpc-error-request: ") + requestLogText(request));
        if (localLeg)
            debugLog(QStringLiteral("rpc-error-response: ")
                     + (failure.reply() ? failure.reply()->logText() : QStringLiteral("null")));
        else
            debugLog(QStringLiteral("rpc-error: ") + describeError(failure));
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("rpc-error-request: ") + requestLogText(request));
        debugLog(QStringLiteral("rpc-error: ") + describeError(failure));
        throw;
    }
}

QCoro::Task<HttpReply> WyApiClient::_rpc(const char* method, Json params)
{
    Json request = Json::object();
    request["method"] = method;
    request["params"] = std::move(params);
    return postRpc(std::move(request));
}

QCoro::Task<HttpReply> WyApiClient::_command(const char* method, Json params)
{
    Json request = Json::object();
    request["method"] = method;
    request["params"] = std::move(params);
    // Passes a copy, because the refusal log below still needs the request. That log must also
    // come before reply is moved into the error.
    HttpReply reply = co_await postRpc(request);
    if (isExplicitRefusal(reply)) {
        logRefusedRequest(request, reply);
        throw RpcRefusedError(std::move(reply));
    }
    co_return reply;
}

QCoro::Task<HttpReply> WyApiClient::_postAccepted(QString url, Json data)
{
    HttpReply reply = co_await post(url, data);
    if (isExplicitRefusal(reply)) {
        logRefusedRequest(data, reply);
        throw RpcRefusedError(std::move(reply));
    }
    co_return reply;
}

// Joins the two parts as they stand, so path has to bring its own leading slash.
QString WyApiClient::_localUrl(const char* path) const
{
    return _baseUrl + QLatin1String(path);
}

}  // namespace client
