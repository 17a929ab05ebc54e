#pragma once

// A small multicast DNS querier of our own on one QUdpSocket. start() binds the
// listening port (address and port shared with other listeners) and, when the
// group is a multicast address, joins it on every chosen interface with a
// time-to-live of 255; a unicast "group" is simply the one responder queries go to.
//
// lookup() answers from the cache at once when it holds unexpired records of that
// name and type; otherwise it sends one query (on every joined interface) and
// returns what arrives during the lookup window, in arrival order, each record once.
// Every message heard, answer or not, fills the cache. Messages that do not decode
// are dropped.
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

// The interfaces with an IPv4 address that is neither loopback nor link-local,
// limited to `names` when it is not empty.
[[nodiscard]] QList<QNetworkInterface> mdnsInterfaces(const QStringList& names);

class MdnsClient final : public QObject {
    Q_OBJECT
public:
    MdnsClient(Clock& clock, MdnsClientOptions options, QObject* parent = nullptr);
    ~MdnsClient() override;

    // Throws MdnsError when the socket cannot listen or the group cannot be joined;
    // the client then stays stopped.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return _running; }

    [[nodiscard]] QCoro::Task<std::vector<dns::ResourceRecord>> lookup(dns::RecordType type, dns::DnsName name);

private:
    using Pending = mdns_detail::Pending;

    void _read();
    void _take(const dns::Message& message);
    void _send(const dns::Message& query);
    void _finish(const std::shared_ptr<Pending>& pending);
    void _endAll(bool abandoned);

    Clock& _clock;
    MdnsClientOptions _options;
    QUdpSocket _socket;
    QList<QNetworkInterface> _interfaces;  // joined
    bool _running = false;
    dns::MdnsCache _cache;
    std::vector<std::shared_ptr<Pending>> _pending;
};

}  // namespace client
