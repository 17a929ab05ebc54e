#pragma once

// The one HTTP transport of the app, under every HTTP exchange: the instrument
// client, the cloud client, downloads. It owns the app's QNetworkAccessManager (one
// per app: the start-up makes one transport and hands it by reference to every
// client) and runs each exchange under the HttpPolicy it is given:
//   - the reply time-out is an inactivity time-out: the exchange ends when no byte
//     moved either way for that long, so a long transfer is never cut off while
//     data flows;
//   - the connect time-out ends only a connection that was never made (below);
//   - with the proxy off the exchange goes direct, whatever the application proxy;
//   - redirects are followed to the same origin only;
//   - past the body cap the exchange is aborted at once, the rest never read.
// It returns one HttpReply for a status from 200 to 299 and throws one
// TransportError for everything else; clients only judge replies. JSON bodies are
// decoded by one content-type rule (declaresJson), large ones on a worker thread so
// the UI never freezes.
//
// Queue: Qt opens at most six connections to one origin and holds every further
// request in a queue of its own, where an inactivity clock would run out before a
// byte was sent. So the transport keeps its own queue per origin (scheme, host,
// port), hands at most kMaxExchangesPerOrigin exchanges of an origin to the access
// manager at once, and starts an exchange's clocks only when it is handed over. A
// queued exchange ends, unsent, with its owner, abort() or the transport.
//
// Compressed replies: Qt's decompressed-size safety threshold is set to the
// policy's cap, so a reply that inflates past it fails as tooLarge; a compressed
// body that cannot be inflated fails as badContent.
//
// Connect time-out: Qt 6.4 tells of a new connection (socketStartedConnecting) but
// of a made one only by encrypted (https), requestSent or uploadProgress (a request
// with a body); a plain-http request without a body gives no sign before its reply
// arrives. So the connect timer is armed only where such a sign can come, and the
// first sign disarms it: it never ends a request the server already received. A
// plain-http request without a body that cannot connect ends at the reply time-out.
//
// Lifetimes: an exchange with an owner ends when the owner is destroyed and throws
// client::Cancelled, so nothing resumes into a destroyed owner; abort(owner) ends
// them with TransportError (cancelled) while the owner still exists.
//
// GCC 12 (-O2) frees a braced temporary written inside a co_await expression while
// the awaited call still reads it (found under valgrind with request bytes): keep
// request bytes and every other value in named variables before the co_await, here
// and in every caller.
//
// UI thread only.

#include "base/net/body_source.h"
#include "base/net/http_policy.h"
#include "base/net/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace client {

class Clock;
class ProxyChoice;

namespace net_detail {
struct Exchange;
}  // namespace net_detail

struct OutgoingRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers;  // sent as given; nothing is added
    QByteArray body;            // empty: none
    // When set, the body is read from its device while it is sent, in place of
    // `body`; a source that cannot give a readable device fails the exchange unsent.
    BodySource bodySource;
    // Told after every chunk received: the body bytes so far and the announced
    // total (-1 when unknown). UI thread; must not throw.
    std::function<void(qint64 received, qint64 total)> onProgress;
};

// Bodies from this size on are decoded on a worker thread.
inline constexpr qsizetype kWorkerDecodeBytes = 256 * 1024;

// Qt's connections per origin for HTTP/1.1.
inline constexpr int kMaxExchangesPerOrigin = 6;

class HttpTransport final : public QObject {
    Q_OBJECT
public:
    // `clock` runs the time-outs.
    explicit HttpTransport(Clock& clock, QObject* parent = nullptr);
    // Running exchanges end with TransportError (cancelled).
    ~HttpTransport() override;

    [[nodiscard]] QCoro::Task<HttpReply> send(OutgoingRequest request, HttpPolicy policy,
                                              const QObject* owner = nullptr);

    // As send(), but a successful body is written to `filePath` (a temporary file
    // beside it, renamed when complete); rawBody and body stay empty. The cap counts
    // the bytes written. A failed exchange leaves no file; an error status's body is
    // read into the reply as by send().
    [[nodiscard]] QCoro::Task<HttpReply> download(OutgoingRequest request, HttpPolicy policy, QString filePath,
                                                  const QObject* owner = nullptr);

    // Ends every running exchange of `owner` at once: each throws TransportError
    // (cancelled), its awaiting coroutine resuming before this returns.
    void abort(const QObject* owner);

    // For what needs the manager itself (a WebSocket's proxy settings, say).
    [[nodiscard]] QNetworkAccessManager& manager() { return _manager; }

private:
    using Exchange = net_detail::Exchange;

    struct Origin {
        int onWire = 0;
        std::deque<std::weak_ptr<Exchange>> waiting;
    };

    // One exchange's place on the wire; given back once, at release() or at the end.
    struct OriginPlace {
        HttpTransport* transport;
        QString origin;
        OriginPlace(HttpTransport* t, QString o) : transport(t), origin(std::move(o)) {}
        OriginPlace(const OriginPlace&) = delete;
        OriginPlace& operator=(const OriginPlace&) = delete;
        ~OriginPlace() { release(); }
        void release();
    };

    // True when the exchange may go now (its place taken); otherwise it is queued.
    [[nodiscard]] bool _admit(const std::shared_ptr<Exchange>& x);
    // Gives a place back and lets the next queued exchanges of the origin go.
    void _release(const QString& origin);

    [[nodiscard]] QCoro::Task<HttpReply> _run(OutgoingRequest request, HttpPolicy policy, QString filePath,
                                              QPointer<const QObject> owner, bool owned);
    void _watch(const std::shared_ptr<Exchange>& exchange);
    // Those of `owner`, or all of them for nullptr.
    void _stopRunning(const QObject* owner);

    Clock& _clock;
    QNetworkAccessManager _manager;
    ProxyChoice* _proxies;  // owned by _manager
    std::vector<std::weak_ptr<Exchange>> _running;
    std::map<QString, Origin> _origins;
    bool _closing = false;
};

}  // namespace client
