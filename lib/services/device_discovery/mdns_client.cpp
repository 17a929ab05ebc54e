#include "services/device_discovery/mdns_client.h"

#include "base/clock.h"
#include "base/network_settings.h"

#include <QCoreApplication>
#include <QNetworkDatagram>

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
    dns::DnsName name;
    std::vector<dns::ResourceRecord> results;
    Clock::TimerId timer = 0;
    std::coroutine_handle<> waiter;
    bool ended = false;
    bool abandoned = false;  // the client is gone

    void resume()
    {
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

}  // namespace mdns_detail

namespace {

using mdns_detail::Pending;

struct EndOfLookup {
    std::shared_ptr<Pending> pending;

    bool await_ready() const noexcept { return pending->ended; }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
    void await_resume() const noexcept {}
};

bool sameAnswer(const dns::ResourceRecord& a, const dns::ResourceRecord& b)
{
    return a.type == b.type && a.klass == b.klass && a.data == b.data && a.name.sameAs(b.name);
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
        const auto entries = iface.addressEntries();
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
    _endAll(true);
}

void MdnsClient::start()
{
    if (_running)
        return;
    const auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (!_socket.bind(QHostAddress::AnyIPv4, _options.listenPort, sharing))
        throw MdnsError("mDNS socket cannot listen on port " + std::to_string(_options.listenPort) + ": " +
                        _socket.errorString().toStdString());
    _interfaces.clear();
    if (_options.group.isMulticast()) {
        _socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
        _socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        for (const QNetworkInterface& iface : mdnsInterfaces(_options.interfaceNames)) {
            if (!_socket.joinMulticastGroup(_options.group, iface)) {
                const std::string why = _socket.errorString().toStdString();
                _socket.close();
                _interfaces.clear();
                throw MdnsError("joining " + _options.group.toString().toStdString() + " on " +
                                iface.name().toStdString() + " failed: " + why);
            }
            _interfaces << iface;
        }
    }
    _running = true;
}

void MdnsClient::stop()
{
    if (!_running)
        return;
    _running = false;
    _read();  // what already arrived belongs to the lookups it ends
    _socket.close();
    _interfaces.clear();
    _endAll(false);
}

QCoro::Task<std::vector<dns::ResourceRecord>> MdnsClient::lookup(dns::RecordType type, dns::DnsName name)
{
    if (!_running)
        throw MdnsError("lookup on a stopped mDNS client");
    const auto wanted = static_cast<std::uint16_t>(type);
    std::vector<dns::ResourceRecord> cached = _cache.find(wanted, name, _clock.elapsedMs());
    if (!cached.empty())
        co_return cached;

    const dns::Message query = dns::queryMessage(name, type);
    _send(query);
    auto pending = std::make_shared<Pending>();
    pending->type = wanted;
    pending->name = std::move(name);
    _pending.push_back(pending);
    pending->timer = _clock.schedule(_options.lookupWindowMs, [this, pending] {
        pending->timer = 0;
        // What already arrived counts, even if its turn of the event loop has not come.
        _read();
        _finish(pending);
        pending->resume();
    });
    EndOfLookup end{pending};
    co_await end;
    if (pending->abandoned)
        throw Cancelled();
    co_return std::move(pending->results);
}

void MdnsClient::_send(const dns::Message& query)
{
    const std::vector<std::uint8_t> bytes = dns::encodeMessage(query);
    const QByteArray datagram(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    auto sendOnce = [&] { return _socket.writeDatagram(datagram, _options.group, _options.port) == datagram.size(); };
    bool sent = false;
    if (_interfaces.isEmpty()) {
        sent = sendOnce();
    } else {
        for (const QNetworkInterface& iface : std::as_const(_interfaces)) {
            _socket.setMulticastInterface(iface);
            sent = sendOnce() || sent;
        }
    }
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
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                  static_cast<std::size_t>(data.size()));
        dns::Message message;
        try {
            message = dns::decodeMessage(bytes);
        } catch (const dns::DnsError&) {
            continue;
        }
        if (message.isResponse())
            _take(message);
    }
}

void MdnsClient::_take(const dns::Message& message)
{
    std::vector<dns::ResourceRecord> heard = message.answers;
    heard.insert(heard.end(), message.additionals.begin(), message.additionals.end());
    _cache.add(heard, _clock.elapsedMs());
    for (const auto& pending : _pending) {
        for (const auto& record : heard) {
            if (record.type != pending->type || !record.name.sameAs(pending->name) || record.ttl == 0)
                continue;
            const bool known = std::any_of(pending->results.begin(), pending->results.end(),
                                           [&](const dns::ResourceRecord& r) { return sameAnswer(r, record); });
            if (!known)
                pending->results.push_back(record);
        }
    }
}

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
    const auto ending = std::exchange(_pending, {});
    for (const auto& pending : ending) {
        if (pending->timer != 0)
            _clock.cancel(pending->timer);
        pending->timer = 0;
        pending->ended = true;
        pending->abandoned = abandoned;
        // Never inside stop() or the destructor: the lookup's caller may be the one
        // stopping or destroying the client.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [pending] { pending->resume(); }, Qt::QueuedConnection);
    }
}

}  // namespace client
