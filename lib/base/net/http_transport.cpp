#include "base/net/http_transport.h"

#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/net/download_sink.h"
#include "base/net/proxy_choice.h"
#include "base/net/transport_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace client {
namespace net_detail {

struct Exchange {
    enum class End { none, timeout, connectTimeout, tooLarge, cancelled, ownerGone, writeFailed };

    Exchange(Clock& clock, HttpPolicy policy, const QObject* owner) : clock(clock), policy(policy), owner(owner) {}

    void stop(End why)
    {
        if (end == End::none)
            end = why;
        if (reply && reply->isRunning())
            reply->abort();
        else if (const auto waiting = std::exchange(queued, nullptr))
            waiting.resume();  // still in its origin's queue: it ends without being sent
    }

    void stopTimers()
    {
        clock.cancel(idleTimer);
        clock.cancel(connectTimer);
        idleTimer = connectTimer = 0;
    }

    void sawConnection()
    {
        connected = true;
        clock.cancel(connectTimer);
        connectTimer = 0;
    }

    Clock& clock;
    HttpPolicy policy;
    const QObject* owner;
    QMetaObject::Connection ownerGone;
    QString origin;
    // Set while it waits for a free place among its origin's exchanges.
    std::coroutine_handle<> queued;
    QNetworkReply* reply = nullptr;
    End end = End::none;
    bool connected = false;
    bool connectSignExpected = false;
    qint64 lastActivityMs = 0;
    Clock::TimerId idleTimer = 0;
    Clock::TimerId connectTimer = 0;
    QByteArray body;
    qint64 received = 0;
    std::unique_ptr<DownloadSink> file;
    QString writeError;
    std::function<void(qint64, qint64)> onProgress;
    bool taking = false;  // the rest of what arrived is taken in a later turn
};

}  // namespace net_detail

namespace {

using net_detail::Exchange;
using End = Exchange::End;
using Kind = TransportError::Kind;

// Deletes the reply later, unless the manager took it with itself (the transport
// went while the exchange waited for a later turn).
class ReplyHolder {
public:
    explicit ReplyHolder(QNetworkReply* reply) : _reply(reply) {}
    ReplyHolder(const ReplyHolder&) = delete;
    ReplyHolder& operator=(const ReplyHolder&) = delete;
    ~ReplyHolder() { reset(); }
    void reset()
    {
        if (_reply)
            _reply->deleteLater();
        _reply = nullptr;
    }
    [[nodiscard]] QNetworkReply* get() const { return _reply.data(); }

private:
    QPointer<QNetworkReply> _reply;
};

// The owner's destroyed() reaches the exchange only while it runs.
struct OwnerWatch {
    std::shared_ptr<Exchange> x;
    ~OwnerWatch() { QObject::disconnect(x->ownerGone); }
};

// Resumed by HttpTransport::_release when a place is free, or by Exchange::stop.
struct QueueAwaiter {
    Exchange* x;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { x->queued = handle; }
    void await_resume() const noexcept {}
};

// Scheme, host and effective port: what Qt keeps one set of connections for.
QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

bool usableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 B").arg(bytes);
}

void armIdle(const std::shared_ptr<Exchange>& x, qint64 delayMs)
{
    const std::weak_ptr<Exchange> weak = x;
    x->idleTimer = x->clock.schedule(delayMs, [weak] {
        const auto x = weak.lock();
        if (!x)
            return;
        x->idleTimer = 0;
        const qint64 quiet = x->clock.elapsedMs() - x->lastActivityMs;
        if (quiet >= x->policy.replyTimeoutMs)
            x->stop(End::timeout);
        else
            armIdle(x, x->policy.replyTimeoutMs - quiet);
    });
}

// Read at one turn of the UI thread: Qt buffers what arrives while the thread is
// busy, and copying tens of megabytes out at once would hold it for as long.
constexpr qint64 kTakeBytes = 1024 * 1024;

// Reads what arrived, up to kTakeBytes: into the file for a successful download, else
// into memory. True when more is waiting.
bool takeSome(Exchange& x)
{
    const QByteArray chunk = x.reply->read(kTakeBytes);
    if (chunk.isEmpty())
        return false;
    x.received += chunk.size();
    if (x.policy.maxBodyBytes > 0 && x.received > x.policy.maxBodyBytes) {
        x.stop(End::tooLarge);
        return false;
    }
    const int status = statusOf(x.reply);
    if (x.file && status >= 200 && status <= 299) {
        // A write that failed meanwhile on the worker ends the download here.
        if (auto failure = x.file->failure()) {
            x.writeError = std::move(*failure);
            x.stop(End::writeFailed);
            return false;
        }
        x.file->write(chunk);
    } else {
        x.body += chunk;
    }
    if (x.onProgress) {
        const QVariant total = x.reply->header(QNetworkRequest::ContentLengthHeader);
        x.onProgress(x.received, total.isValid() ? total.toLongLong() : -1);
    }
    return x.end == End::none && x.reply->bytesAvailable() > 0;
}

// Takes what arrived, the rest in later turns, one at a time.
void take(const std::shared_ptr<Exchange>& x)
{
    if (x->taking || x->end != End::none || !x->reply || !takeSome(*x))
        return;
    x->taking = true;
    const std::weak_ptr<Exchange> weak = x;
    QTimer::singleShot(0, x->reply, [weak] {
        if (const auto x = weak.lock()) {
            x->taking = false;
            take(x);
        }
    });
}

// Qt's content errors (201 to 299): about the body, not the connection.
bool isContentError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
}

QString timeoutText(const HttpPolicy& policy)
{
    const auto& texts = l10n::AppL10n::of();
    return policy.peer == Peer::instrument ? texts.instrumentTimedOut(policy.replyTimeoutMs)
                                           : texts.cloudRequestTimedOut(policy.replyTimeoutMs);
}

Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::connectFailed;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
        return Kind::connectionLost;
    case QNetworkReply::SslHandshakeFailedError: return Kind::tls;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError: return Kind::redirectRefused;
    case QNetworkReply::OperationCanceledError: return Kind::cancelled;
    default: return Kind::other;
    }
}

QString textFor(Kind kind, const QString& reason)
{
    const auto& texts = l10n::AppL10n::of();
    switch (kind) {
    case Kind::connectFailed: return texts.requestConnectFailed(reason);
    case Kind::connectionLost: return texts.requestConnectionLost(reason);
    case Kind::tls: return texts.requestTlsFailed(reason);
    case Kind::redirectRefused: return texts.instrumentRedirectRefused(reason);
    case Kind::cancelled: return texts.requestCancelled();
    default: return texts.requestFailed(reason);
    }
}

// How an exchange that ended without a usable reply failed; nullopt for a reply.
std::optional<TransportError> failureOf(const Exchange& x, const QUrl& url, const QString& filePath)
{
    const auto& texts = l10n::AppL10n::of();
    switch (x.end) {
    case End::timeout: return TransportError(Kind::timeout, timeoutText(x.policy), url);
    case End::connectTimeout:
        return TransportError(Kind::connectFailed, texts.requestConnectTimedOut(x.policy.connectTimeoutMs), url);
    case End::tooLarge:
        return TransportError(Kind::tooLarge, texts.replyTooLarge(sizeText(x.policy.maxBodyBytes)), url);
    case End::cancelled: return TransportError(Kind::cancelled, texts.requestCancelled(), url);
    case End::writeFailed: return TransportError(Kind::writeFailed, texts.downloadWriteFailed(filePath, x.writeError), url);
    case End::ownerGone:
    case End::none: break;
    }
    const QNetworkReply::NetworkError error = x.reply->error();
    const Kind kind = kindOf(error);
    if (kind == Kind::redirectRefused || kind == Kind::cancelled)
        return TransportError(kind, textFor(kind, x.reply->errorString()), url);
    const int status = statusOf(x.reply);
    if (status > 0 && (status < 200 || status > 299))
        return std::nullopt;  // an error status: the reply is read first
    if (error == QNetworkReply::NoError && status > 0)
        return std::nullopt;
    if (status > 0 && isContentError(error)) {
        // Qt refuses a compressed body past its decompression threshold, our cap,
        // and says no more than "Decompression failed" (a damaged one reads alike).
        if (x.policy.maxBodyBytes > 0 && !x.reply->rawHeader("Content-Encoding").trimmed().isEmpty())
            return TransportError(Kind::tooLarge, texts.replyTooLarge(sizeText(x.policy.maxBodyBytes)), url);
        return TransportError(Kind::badContent, texts.replyUnreadable(x.reply->errorString()), url);
    }
    // A success status with a connection error: the body was cut short.
    const bool connection = kind == Kind::connectFailed || kind == Kind::connectionLost;
    const Kind lost = status > 0 && connection ? Kind::connectionLost : kind;
    return TransportError(lost, textFor(lost, x.reply->errorString()), url);
}

// The body decoded; a large JSON body on a worker, so the UI thread stays free.
QCoro::Task<Json> decodeOffThread(QByteArray rawBody, QByteArray contentType)
{
    if (rawBody.size() < kWorkerDecodeBytes || !declaresJson(contentType))
        co_return decodeBody(rawBody, contentType);
    // A pointer crosses back, so the decoded tree is never copied on the UI thread.
    QFuture<std::shared_ptr<Json>> decoding = QtConcurrent::run([rawBody, contentType] {
        return std::make_shared<Json>(decodeBody(rawBody, contentType));
    });
    const std::shared_ptr<Json> decoded = co_await decoding;
    co_return std::move(*decoded);
}

}  // namespace

HttpTransport::HttpTransport(Clock& clock, QObject* parent)
    : QObject(parent), _clock(clock), _proxies(new ProxyChoice)
{
    _manager.setProxyFactory(_proxies);
    _manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpTransport::~HttpTransport()
{
    _closing = true;  // nothing queued is sent any more
    _stopRunning(nullptr);
}

void HttpTransport::OriginPlace::release()
{
    if (transport)
        std::exchange(transport, nullptr)->_release(origin);
}

bool HttpTransport::_admit(const std::shared_ptr<Exchange>& x)
{
    Origin& origin = _origins[x->origin];
    std::erase_if(origin.waiting, [](const std::weak_ptr<Exchange>& weak) {
        const auto waiting = weak.lock();
        return !waiting || waiting->end != End::none;
    });
    if (origin.waiting.empty() && origin.onWire < kMaxExchangesPerOrigin) {
        ++origin.onWire;
        return true;
    }
    origin.waiting.push_back(x);
    return false;
}

void HttpTransport::_release(const QString& key)
{
    if (const auto it = _origins.find(key); it != _origins.end())
        --it->second.onWire;
    // Looked up afresh each turn: an exchange resumed here may start or end others.
    for (;;) {
        const auto it = _origins.find(key);
        if (it == _origins.end())
            return;
        Origin& origin = it->second;
        if (origin.onWire <= 0 && origin.waiting.empty()) {
            _origins.erase(it);
            return;
        }
        if (_closing || origin.onWire >= kMaxExchangesPerOrigin || origin.waiting.empty())
            return;
        const std::shared_ptr<Exchange> next = origin.waiting.front().lock();
        origin.waiting.pop_front();
        if (!next || !next->queued || next->end != End::none)
            continue;
        ++origin.onWire;
        std::exchange(next->queued, nullptr).resume();
    }
}

QCoro::Task<HttpReply> HttpTransport::send(OutgoingRequest request, HttpPolicy policy, const QObject* owner)
{
    return _run(std::move(request), policy, QString(), QPointer<const QObject>(owner), owner != nullptr);
}

QCoro::Task<HttpReply> HttpTransport::download(OutgoingRequest request, HttpPolicy policy, QString filePath,
                                               const QObject* owner)
{
    return _run(std::move(request), policy, std::move(filePath), QPointer<const QObject>(owner), owner != nullptr);
}

void HttpTransport::abort(const QObject* owner)
{
    if (owner)
        _stopRunning(owner);
}

void HttpTransport::_stopRunning(const QObject* owner)
{
    // Aborting resumes coroutines that may start or end other exchanges: work on a
    // snapshot that keeps each exchange alive.
    std::vector<std::shared_ptr<Exchange>> running;
    for (const auto& weak : _running) {
        if (auto x = weak.lock(); x && (!owner || x->owner == owner))
            running.push_back(std::move(x));
    }
    for (const auto& x : running)
        x->stop(End::cancelled);
}

void HttpTransport::_watch(const std::shared_ptr<Exchange>& x)
{
    QNetworkReply* reply = x->reply;
    const std::weak_ptr<Exchange> weak = x;
    auto activity = [weak] {
        if (const auto x = weak.lock())
            x->lastActivityMs = x->clock.elapsedMs();
    };
    auto connectedSign = [weak, activity] {
        activity();
        if (const auto x = weak.lock())
            x->sawConnection();
    };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, [weak] {
        const auto x = weak.lock();
        if (!x || x->connected || !x->connectSignExpected || x->policy.connectTimeoutMs <= 0 || x->connectTimer)
            return;
        x->connectTimer = x->clock.schedule(x->policy.connectTimeoutMs, [weak] {
            if (const auto x = weak.lock(); x && !x->connected) {
                x->connectTimer = 0;
                x->stop(End::connectTimeout);
            }
        });
    });
#if QT_CONFIG(ssl)
    QObject::connect(reply, &QNetworkReply::encrypted, reply, connectedSign);
#endif
    QObject::connect(reply, &QNetworkReply::requestSent, reply, connectedSign);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [activity, connectedSign](qint64 sent, qint64) {
        if (sent > 0)
            connectedSign();
        else
            activity();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, connectedSign] {
        connectedSign();
        const auto x = weak.lock();
        if (!x)
            return;
        const QVariant length = x->reply->header(QNetworkRequest::ContentLengthHeader);
        if (x->policy.maxBodyBytes > 0 && length.isValid() && length.toLongLong() > x->policy.maxBodyBytes) {
            x->stop(End::tooLarge);
            return;
        }
        // A body of announced length grows in place, not by copies of all it holds.
        const int status = statusOf(x->reply);
        if (length.isValid() && length.toLongLong() > 0 && !(x->file && status >= 200 && status <= 299))
            x->body.reserve(static_cast<qsizetype>(length.toLongLong()));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, connectedSign] {
        connectedSign();
        if (const auto x = weak.lock(); x && x->end == End::none)
            take(x);
    });
}

QCoro::Task<HttpReply> HttpTransport::_run(OutgoingRequest request, HttpPolicy policy, QString filePath,
                                           QPointer<const QObject> owner, bool owned)
{
    const QUrl url = request.url;
    if (owned && !owner)
        throw Cancelled();
    if (!usableUrl(url)) {
        const auto& texts = l10n::AppL10n::of();
        const QString shown = url.toString();
        throw TransportError(Kind::badAddress,
                             policy.peer == Peer::instrument ? texts.instrumentNoAddress(shown)
                                                             : texts.requestNoAddress(shown),
                             url);
    }

    const auto x = std::make_shared<Exchange>(_clock, policy, owner.data());
    x->onProgress = std::move(request.onProgress);
    if (!filePath.isEmpty()) {
        x->file = std::make_unique<DownloadSink>(filePath);
        if (const auto error = x->file->open())
            throw TransportError(Kind::writeFailed, l10n::AppL10n::of().downloadWriteFailed(filePath, *error), url);
    }
    x->connectSignExpected = !request.body.isEmpty() || request.bodySource
        || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (x->owner) {
        const std::weak_ptr<Exchange> weak = x;
        x->ownerGone = QObject::connect(x->owner, &QObject::destroyed, this, [weak] {
            if (const auto x = weak.lock())
                x->stop(End::ownerGone);
        });
    }
    const OwnerWatch watch{x};
    std::erase_if(_running, [](const std::weak_ptr<Exchange>& weak) { return weak.expired(); });
    _running.push_back(x);

    // Waits here, unsent and with no clock running, while its origin has as many
    // exchanges on the wire as Qt would open connections for.
    x->origin = originOf(url);
    if (!_admit(x)) {
        QueueAwaiter turn{x.get()};
        co_await turn;
    }
    if (x->end == End::ownerGone)
        throw Cancelled();
    if (x->end != End::none)
        throw TransportError(Kind::cancelled, l10n::AppL10n::of().requestCancelled(), url);
    OriginPlace place(this, x->origin);

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Qt refuses a compressed reply that inflates past this (at a high ratio); the
    // cap is the one limit, so both agree.
    networkRequest.setDecompressedSafetyCheckThreshold(policy.maxBodyBytes > 0 ? policy.maxBodyBytes : -1);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // Opened only now: a queued exchange holds no device.
    std::unique_ptr<QIODevice> bodyDevice;
    if (request.bodySource) {
        bodyDevice = request.bodySource();
        if (!bodyDevice || !bodyDevice->isReadable()) {
            const QString reason = bodyDevice ? bodyDevice->errorString() : QStringLiteral("no request body");
            throw TransportError(Kind::other, l10n::AppL10n::of().requestFailed(reason), url);
        }
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, bodyDevice->size());
        // Qt would copy a sequential device whole before sending; its length is known.
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

    if (!policy.useProxy)
        _proxies->goDirect(url);
    const QByteArray& body = request.body;  // lives in this frame until the reply is done
    ReplyHolder reply(bodyDevice ? _manager.sendCustomRequest(networkRequest, request.method, bodyDevice.get())
                                 : _manager.sendCustomRequest(networkRequest, request.method, body));
    // The device goes with the reply: Qt may read it until the reply is deleted.
    if (bodyDevice)
        bodyDevice.release()->setParent(reply.get());
    x->reply = reply.get();
    x->lastActivityMs = _clock.elapsedMs();
    if (policy.replyTimeoutMs > 0)
        armIdle(x, policy.replyTimeoutMs);
    _watch(x);

    QNetworkReply* const awaited = reply.get();
    co_await awaited;
    place.release();  // off the wire: the next exchange of the origin may go
    x->stopTimers();
    if (!policy.useProxy)
        _proxies->release(url);
    // Whatever arrived with the end, a piece a turn.
    while (x->end == End::none && takeSome(*x)) {
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
        if (!reply.get()) {
            x->reply = nullptr;
            if (x->end == End::ownerGone)
                throw Cancelled();
            throw TransportError(Kind::cancelled, l10n::AppL10n::of().requestCancelled(), url);
        }
    }
    if (x->end == End::ownerGone)
        throw Cancelled();

    if (auto failure = failureOf(*x, url, filePath)) {
        // No file is left behind by the time the failure is told.
        reply.reset();
        x->reply = nullptr;
        if (x->file)
            co_await x->file->discard();
        throw std::move(*failure);
    }

    HttpReply out;
    out.status = statusOf(awaited);
    out.reason = awaited->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    out.headers = awaited->rawHeaderPairs();
    out.contentType = awaited->rawHeader("Content-Type");
    out.rawBody = std::move(x->body);
    const QByteArray rawBody = out.rawBody;
    const QByteArray contentType = out.contentType;
    reply.reset();
    x->reply = nullptr;  // Qt deletes it later: a stop from here on has nothing to abort
    out.body = co_await decodeOffThread(rawBody, contentType);
    if ((owned && !owner) || x->end == End::ownerGone)
        throw Cancelled();
    if (x->end != End::none)
        throw TransportError(Kind::cancelled, l10n::AppL10n::of().requestCancelled(), url);

    if (!out.isSuccess()) {
        if (x->file)
            co_await x->file->discard();
        const QString text = l10n::AppL10n::of().instrumentHttpStatus(out.status, out.reason).trimmed();
        throw TransportError(Kind::status, text, url, std::move(out));
    }
    if (x->file) {
        const std::unique_ptr<DownloadSink> file = std::move(x->file);
        auto committing = file->commit();
        if (const std::optional<QString> error = co_await std::move(committing))
            throw TransportError(Kind::writeFailed, l10n::AppL10n::of().downloadWriteFailed(filePath, *error), url);
        if ((owned && !owner) || x->end == End::ownerGone)
            throw Cancelled();
    }
    co_return out;
}

}  // namespace client
