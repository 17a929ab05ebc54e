/*
 * Runs lookups as coroutines over one UDP socket. lookup() answers from the cache or sends a
 * query, registers a Pending and suspends; _read() decodes datagrams and _take() feeds them to the
 * cache and to the running lookups. A lookup ends through _finish() or _endAll(), and its
 * coroutine is resumed separately, because the resumed code may stop or destroy the client. One
 * further timer asks again for wanted records at the cache's next refresh point.
 */
#include "services/device_discovery/mdns_client.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/network_settings.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <span>
#include <utility>

namespace client {

namespace mdns_detail {

// One running lookup: what it asks for, what came so far, and the coroutine that
// waits for its end.
struct Pending {
    std::uint16_t type = 0;
    std::vector<dns::DnsName> names;
    // Chooses how the lookup ends: a shared one when new answers stop coming, another at the first
    // cache-flush answer.
    bool shared = false;
    qint64 windowEndMs = 0;  // on the elapsed clock
    std::vector<dns::ResourceRecord> results;
    // 0 while no timer is armed.
    Clock::TimerId timer = 0;
    std::coroutine_handle<> waiter;
    bool ended = false;
    bool abandoned = false;  // the client is gone

    void resume()
    {
        // The handle is taken out before resuming, so a second call does nothing and no handle
        // stays behind to a coroutine that may have finished.
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }

    [[nodiscard]] bool asks(const dns::ResourceRecord& record) const
    {
        return record.type == type && std::any_of(names.begin(), names.end(), [&](const dns::DnsName& name) {
                   return record.name.sameAs(name);
               });
    }
};

}  // namespace mdns_detail

namespace {

using mdns_detail::Pending;

// Known answers beyond this leave the query short enough for one Ethernet frame.
constexpr std::size_t kMaxQueryBytes = 1400;

// Holds its own reference, so the Pending outlives its removal from the client's list while the
// coroutine is suspended.
struct EndOfLookup {
    std::shared_ptr<Pending> pending;

    bool await_ready() const noexcept { return pending->ended; }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
    void await_resume() const noexcept {}
};

// The TTL is not compared, so a goodbye with a TTL of 0 still finds the answer it withdraws.
bool sameAnswer(const dns::ResourceRecord& a, const dns::ResourceRecord& b)
{
    return a.type == b.type && a.klass == b.klass && a.data == b.data && a.name.sameAs(b.name);
}

// Never inside the caller's own call: the lookup's owner may be the one stopping,
// destroying or reading the client.
void resumeLater(const std::shared_ptr<Pending>& pending)
{
    // Posted to the application object rather than the client, so the resume still runs after the
    // client is destroyed; the captured pointer keeps the Pending alive until then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [pending] { pending->resume(); }, Qt::QueuedConnection);
}

}  // namespace

MdnsClientOptions MdnsClientOptions::from(const NetworkSettings& settings)
{
    MdnsClientOptions options;
    options.group = settings.mdnsGroup;
    options.port = settings.mdnsPort;
    options.listenPort = settings.mdnsListenPort;
    options.interfaceNames = settings.mdnsInterfaces;
    options.lookupWindowMs = settings.mdnsLookupWindowMs;
    return options;
}

QList<QNetworkInterface> mdnsInterfaces(const QStringList& names)
{
    QList<QNetworkInterface> chosen;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (!names.isEmpty() && !names.contains(iface.name()))
            continue;
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanMulticast))
            continue;
        const auto entries = iface.addressEntries();
        // One suitable IPv4 address is enough; other addresses on the interface do not rule it
        // out.
        const bool routable = std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& entry) {
            const QHostAddress ip = entry.ip();
            return ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback() && !ip.isLinkLocal();
        });
        if (routable)
            chosen << iface;
    }
    return chosen;
}

MdnsClient::MdnsClient(Clock& clock, MdnsClientOptions options, QObject* parent)
    : QObject(parent), _clock(clock), _options(std::move(options))
{
    connect(&_socket, &QUdpSocket::readyRead, this, &MdnsClient::_read);
}

MdnsClient::~MdnsClient()
{
    // The timer's callback captures this, so it must not outlive the client.
    if (_refreshTimer != 0)
        _clock.cancel(_refreshTimer);
    _endAll(true);
}

void MdnsClient::start()
{
    if (_running)
        return;
    _bind();
    try {
        _join();
    } catch (...) {
        // Undoes the bind, so the client stays stopped and a later start() can bind again.
        _socket.close();
        _interfaces.clear();
        throw;
    }
    _running = true;
}

void MdnsClient::_bind()
{
    const bool multicast = _options.group.isMulticast();
    if (multicast && _options.listenPort == 0)
        throw MdnsError("a multicast group needs the mDNS port to listen on, not port 0");
    const auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    _unicastAnswers = false;
    if (_socket.bind(QHostAddress::AnyIPv4, _options.listenPort, sharing))
        return;
    // Saved now because the second bind below may replace the error text. That fallback to a free
    // port exists only for a multicast group; a unicast one fails here.
    const QString why = _socket.errorString();
    if (!multicast || !_socket.bind(QHostAddress::AnyIPv4, 0, sharing))
        throw MdnsError("mDNS socket cannot listen on port " + std::to_string(_options.listenPort) + ": " +
                        why.toStdString());
    _unicastAnswers = true;
    debugLog(QStringLiteral("mDNS: port %1 cannot be bound (%2); asking from port %3 for unicast answers")
                 .arg(_options.listenPort)
                 .arg(why)
                 .arg(_socket.localPort()));
}

void MdnsClient::_join()
{
    _interfaces.clear();
    // The interface list stays empty, which makes _send() write each query once, by the system's
    // own routing.
    if (!_options.group.isMulticast())
        return;
    _socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
    // Lets responders on this same host hear the queries.
    _socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    const QList<QNetworkInterface> chosen = mdnsInterfaces(_options.interfaceNames);
    if (_unicastAnswers) {
        _interfaces = chosen;  // the answers come to this port, not to the group
        return;
    }
    QStringList failures;
    for (const QNetworkInterface& iface : chosen) {
        if (_socket.joinMulticastGroup(_options.group, iface)) {
            _interfaces << iface;
            continue;
        }
        failures << iface.name() + QStringLiteral(": ") + _socket.errorString();
        debugLog(QStringLiteral("mDNS: joining %1 on %2 failed, interface left out: %3")
                     .arg(_options.group.toString(), iface.name(), _socket.errorString()));
    }
    // Having no eligible interface at all is not an error; only a failed join on each chosen one
    // is.
    if (!chosen.isEmpty() && _interfaces.isEmpty())
        throw MdnsError("joining " + _options.group.toString().toStdString() + " failed on every interface: " +
                        failures.join(QStringLiteral("; ")).toStdString());
}

void MdnsClient::stop()
{
    if (!_running)
        return;
    // Cleared before the read, so that the _scheduleRefresh() call inside _take() arms no new
    // timer. The cache itself is kept and serves lookups after a later start().
    _running = false;
    _read();  // what already arrived belongs to the lookups it ends
    _socket.close();
    _interfaces.clear();
    if (_refreshTimer != 0)
        _clock.cancel(_refreshTimer);
    _refreshTimer = 0;
    _endAll(false);
}

QCoro::Task<std::vector<dns::ResourceRecord>> MdnsClient::lookup(dns::RecordType type, dns::DnsName name)
{
    std::vector<dns::DnsName> names{std::move(name)};
    return lookup(type, std::move(names));
}

QCoro::Task<std::vector<dns::ResourceRecord>> MdnsClient::lookup(dns::RecordType type,
                                                                 std::vector<dns::DnsName> names)
{
    if (!_running)
        throw MdnsError("lookup on a stopped mDNS client");
    const auto wanted = static_cast<std::uint16_t>(type);
    const bool shared = type == dns::RecordType::ptr;
    const qint64 now = _clock.elapsedMs();
    std::vector<dns::ResourceRecord> held;
    for (const dns::DnsName& name : names) {
        for (auto& record : _cache.find(wanted, name, now))
            held.push_back(std::move(record));
    }
    // A held record under any one of the names is enough to answer without a query.
    if (!shared && !held.empty()) {
        for (const dns::DnsName& name : names)
            _cache.want(wanted, name);
        _scheduleRefresh();
        co_return held;
    }

    std::vector<dns::Question> questions;
    std::vector<dns::ResourceRecord> known;
    for (const dns::DnsName& name : names) {
        questions.push_back({name, wanted, dns::kClassIn, _unicastAnswers});
        if (shared) {
            for (auto& record : _cache.knownAnswers(wanted, name, now))
                known.push_back(std::move(record));
        }
    }
    // Sent before the Pending is registered, so a send that throws leaves no lookup or timer
    // behind.
    _send(std::move(questions), std::move(known));
    auto pending = std::make_shared<Pending>();
    pending->type = wanted;
    pending->names = std::move(names);
    pending->shared = shared;
    pending->windowEndMs = now + _options.lookupWindowMs;
    // Starting with the held records matters because responders may leave out what the query
    // listed as known. It also keeps a repeat of one from counting as new and prolonging the wait.
    pending->results = std::move(held);
    _pending.push_back(pending);
    _arm(pending, pending->windowEndMs);
    // The client may be destroyed while the coroutine is suspended, so members may be used only
    // after this pointer has been checked.
    const QPointer<MdnsClient> self(this);
    EndOfLookup end{pending};
    co_await end;
    // Both tests are needed: a lookup ended by stop() is not marked abandoned, yet the client can
    // still be destroyed before the queued resume runs.
    if (pending->abandoned || !self)
        throw Cancelled();
    // After a stop() the answers are still returned, but nothing is kept fresh for them.
    if (_running) {
        for (const dns::DnsName& name : pending->names)
            _cache.want(wanted, name);
        _scheduleRefresh();
    }
    co_return std::move(pending->results);
}

void MdnsClient::_arm(const std::shared_ptr<Pending>& pending, qint64 atMs)
{
    // A lookup has one timer at most; arming again replaces the earlier end.
    if (pending->timer != 0)
        _clock.cancel(pending->timer);
    const qint64 delay = std::max<qint64>(0, atMs - _clock.elapsedMs());
    pending->timer = _clock.schedule(delay, [this, pending] {
        // This timer has fired, so its id is cleared before _read() can reach code that would
        // cancel it.
        pending->timer = 0;
        // What already arrived counts, even if its turn of the event loop has not come.
        _read();
        // The read may itself have completed the lookup, in which case its resume is already
        // queued.
        if (pending->ended)
            return;
        _finish(pending);
        // Must stay the last step: the resumed coroutine may destroy the client.
        pending->resume();
    });
}

void MdnsClient::_send(std::vector<dns::Question> questions, std::vector<dns::ResourceRecord> knownAnswers)
{
    dns::Message query = dns::queryMessage(std::move(questions), std::move(knownAnswers));
    std::vector<std::uint8_t> bytes = dns::encodeMessage(query);
    // Known answers are dropped from the back until the query fits. That costs at most some
    // repeated answers, while the questions are never cut, so a query of questions alone may still
    // exceed the limit.
    while (bytes.size() > kMaxQueryBytes && !query.answers.empty()) {
        query.answers.pop_back();
        bytes = dns::encodeMessage(query);
    }
    const QByteArray datagram(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    auto sendOnce = [&] { return _socket.writeDatagram(datagram, _options.group, _options.port) == datagram.size(); };
    bool sent = false;
    if (_interfaces.isEmpty()) {
        sent = sendOnce();
    } else {
        for (const QNetworkInterface& iface : std::as_const(_interfaces)) {
            _socket.setMulticastInterface(iface);
            // sendOnce() has to stand first: the other way round, one success would short-circuit
            // the sends on the remaining interfaces.
            sent = sendOnce() || sent;
        }
    }
    // One interface that took the whole datagram is enough; the query fails only when none did.
    if (!sent)
        throw MdnsError("sending the mDNS query failed: " + _socket.errorString().toStdString());
}

void MdnsClient::_read()
{
    while (_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket.receiveDatagram();
        if (!datagram.isValid())
            return;
        const QByteArray data = datagram.data();
        // The span only views data, which must therefore live until decoding is done.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                  static_cast<std::size_t>(data.size()));
        dns::Message message;
        try {
            message = dns::decodeMessage(bytes);
        } catch (const dns::DnsError&) {
            // Skips just this datagram; those queued behind it are still read.
            continue;
        }
        if (message.isResponse())
            _take(message);
    }
}

void MdnsClient::_take(const dns::Message& message)
{
    // Additional records count like answers, so a record a responder adds unasked can complete
    // another running lookup.
    std::vector<dns::ResourceRecord> heard = message.answers;
    heard.insert(heard.end(), message.additionals.begin(), message.additionals.end());
    const qint64 now = _clock.elapsedMs();
    // The cache is filled before lookups end, so that want() finds their records when the
    // coroutines go on.
    _cache.add(heard, now);
    // Collected first, because _finish() erases from the _pending list this loop walks.
    std::vector<std::shared_ptr<Pending>> complete;
    for (const auto& pending : _pending) {
        bool fresh = false;
        bool whole = false;
        for (const auto& record : heard) {
            if (!pending->asks(record))
                continue;
            auto& results = pending->results;
            if (record.ttl == 0) {
                std::erase_if(results, [&](const dns::ResourceRecord& r) { return sameAnswer(r, record); });
                continue;
            }
            whole = whole || record.cacheFlush;
            const bool known = std::any_of(results.begin(), results.end(),
                                           [&](const dns::ResourceRecord& r) { return sameAnswer(r, record); });
            if (!known) {
                results.push_back(record);
                fresh = true;
            }
        }
        if (!pending->shared && whole)
            complete.push_back(pending);
        else if (pending->shared && fresh)
            _arm(pending, std::min(pending->windowEndMs, now + kSharedQuietMs));
    }
    for (const auto& pending : complete) {
        _finish(pending);
        resumeLater(pending);
    }
    // Records heard again or removed shift the next refresh point.
    _scheduleRefresh();
}

// Ends the lookup without resuming it; the caller does that. The argument must not refer to an
// element of _pending, since the erase would invalidate it.
void MdnsClient::_finish(const std::shared_ptr<Pending>& pending)
{
    if (pending->timer != 0)
        _clock.cancel(pending->timer);
    pending->timer = 0;
    pending->ended = true;
    std::erase(_pending, pending);
}

void MdnsClient::_endAll(bool abandoned)
{
    // The list is emptied first, so no ended lookup remains registered with the client.
    const auto ending = std::exchange(_pending, {});
    for (const auto& pending : ending) {
        if (pending->timer != 0)
            _clock.cancel(pending->timer);
        pending->timer = 0;
        pending->ended = true;
        pending->abandoned = abandoned;
        resumeLater(pending);
    }
}

void MdnsClient::_scheduleRefresh()
{
    // While stopped there is no next point, so the call only cancels what is armed.
    const std::optional<std::int64_t> next = _running ? _cache.nextRefreshMs() : std::nullopt;
    if (_refreshTimer != 0 && next && *next == _refreshAtMs)
        return;
    if (_refreshTimer != 0)
        _clock.cancel(_refreshTimer);
    _refreshTimer = 0;
    if (!next)
        return;
    _refreshAtMs = *next;
    _refreshTimer = _clock.schedule(std::max<qint64>(0, *next - _clock.elapsedMs()), [this] {
        _refreshTimer = 0;
        _refresh();
    });
}

void MdnsClient::_refresh()
{
    // This uses up the points it reports, so after a failed send the next attempt comes at the
    // following point, for example at 85 % after one at 80 %.
    std::vector<dns::Question> due = _cache.refreshesDue(_clock.elapsedMs());
    if (!due.empty() && _running) {
        for (auto& question : due)
            question.unicastResponse = _unicastAnswers;
        // Called from a timer, with no caller to take the exception; a failure is logged and the
        // schedule goes on.
        try {
            _send(std::move(due), {});
        } catch (const MdnsError& e) {
            debugLog(QStringLiteral("mDNS: asking again for known records failed: ") + QString::fromUtf8(e.what()));
        }
    }
    _scheduleRefresh();
}

}  // namespace client
