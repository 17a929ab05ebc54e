#pragma once

// A small multicast DNS querier of our own on one QUdpSocket. start() binds the
// listening port (address and port shared with other listeners) and, when the
// group is a multicast address, joins it with a time-to-live of 255 on every chosen
// interface that is up and can multicast; an interface whose join fails is left
// out and the others go on. A unicast "group" is simply the one responder queries go
// to. With a multicast group the listening port must be the mDNS port: a port of 0
// is refused (it would make a legacy querier, whose answers responders cut short).
// When that port cannot be bound, the client asks from a port of its own with the
// unicast-response bit set, each query once, and takes the answers sent to it.
//
// lookup() asks for records of one type under one or more names:
//   - PTR records are shared, many responders may answer: the query is always sent,
//     with the records already held as known answers, and the lookup returns those
//     merged with what arrives; it ends kSharedQuietMs after the last new answer, at
//     the end of the lookup window at the latest;
//   - other records are unique to their owner: held unexpired records are returned at
//     once; otherwise the query goes out and the lookup ends at the first answer with
//     the cache-flush bit (the owner's whole set), at the window's end at the latest.
// Answers come in arrival order, each record once. Every message heard, answer or
// not, fills the cache; records a lookup returned are asked for again before they
// expire (MdnsCache). Messages that do not decode are dropped.
//
// Lifetimes: stop() ends running lookups, each with the answers that arrived so far, in a
// later turn of the event loop; a lookup on a stopped client throws MdnsError.
// Destroying the client ends running lookups with client::Cancelled, without
// touching it. UI thread only.

#include "services/device_discovery/dns_message.h"
#include "services/device_discovery/mdns_cache.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QStringList>
#include <QUdpSocket>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace client {

class Clock;
struct NetworkSettings;

namespace mdns_detail {
struct Pending;
}  // namespace mdns_detail

class MdnsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MdnsClientOptions {
    QHostAddress group;
    quint16 port = 0;
    quint16 listenPort = 0;
    QStringList interfaceNames;  // empty: every eligible interface
    int lookupWindowMs = 5000;

    [[nodiscard]] static MdnsClientOptions from(const NetworkSettings& settings);
};

// The interfaces that are up, can multicast and have an IPv4 address that is
// neither loopback nor link-local, limited to `names` when it is not empty.
[[nodiscard]] QList<QNetworkInterface> mdnsInterfaces(const QStringList& names);

class MdnsClient final : public QObject {
    Q_OBJECT
public:
    // How long a shared (PTR) lookup waits for more answers after the last new one.
    static constexpr qint64 kSharedQuietMs = 1000;

    MdnsClient(Clock& clock, MdnsClientOptions options, QObject* parent = nullptr);
    ~MdnsClient() override;

    // Throws MdnsError when the socket cannot listen, the options are refused, or
    // the group cannot be joined on any chosen interface; the client then stays
    // stopped.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return _running; }
    // Asking from a port of its own (the mDNS port was taken): answers come unicast.
    [[nodiscard]] bool asksForUnicast() const { return _unicastAnswers; }
    // The interfaces the group was joined on (or, asking for unicast, sent on).
    [[nodiscard]] const QList<QNetworkInterface>& interfaces() const { return _interfaces; }

    [[nodiscard]] QCoro::Task<std::vector<dns::ResourceRecord>> lookup(dns::RecordType type, dns::DnsName name);
    [[nodiscard]] QCoro::Task<std::vector<dns::ResourceRecord>> lookup(dns::RecordType type,
                                                                       std::vector<dns::DnsName> names);

private:
    using Pending = mdns_detail::Pending;

    void _bind();
    void _join();
    void _read();
    void _take(const dns::Message& message);
    void _send(std::vector<dns::Question> questions, std::vector<dns::ResourceRecord> knownAnswers);
    void _arm(const std::shared_ptr<Pending>& pending, qint64 atMs);
    void _finish(const std::shared_ptr<Pending>& pending);
    void _endAll(bool abandoned);
    void _scheduleRefresh();
    void _refresh();

    Clock& _clock;
    MdnsClientOptions _options;
    QUdpSocket _socket;
    QList<QNetworkInterface> _interfaces;  // joined (or sent on)
    bool _running = false;
    bool _unicastAnswers = false;
    dns::MdnsCache _cache;
    std::vector<std::shared_ptr<Pending>> _pending;
    std::uint64_t _refreshTimer = 0;
    qint64 _refreshAtMs = 0;
};

}  // namespace client
