#include "support/fake_mdns_responder.h"

#include <QNetworkDatagram>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

namespace support {

using namespace client::dns;

namespace {

ResourceRecord record(const std::string& name, RecordType type, RecordData data)
{
    ResourceRecord r;
    r.name = DnsName::fromText(name);
    r.type = static_cast<std::uint16_t>(type);
    r.ttl = 120;
    r.data = std::move(data);
    return r;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Looks at the last label alone, ignoring case: "_wydevice._tcp.LOCAL" passes, "_wydevice._tcp"
// does not, nor does the empty root name.
bool underLocal(const DnsName& name)
{
    if (name.labels.empty())
        return false;
    std::string last = name.labels.back();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return std::tolower(c); });
    return last == "local";
}

// Leaves out the TTL and the cache-flush bit, so a record the asker sends back with a lower TTL
// still counts as the same one.
bool sameRecord(const ResourceRecord& a, const ResourceRecord& b)
{
    return a.type == b.type && a.data == b.data && a.name.sameAs(b.name);
}

bool answers(const Question& q, const ResourceRecord& r)
{
    return (q.type == r.type || q.type == static_cast<std::uint16_t>(RecordType::any)) && q.name.sameAs(r.name);
}

void addOnce(std::vector<ResourceRecord>& into, const ResourceRecord& r)
{
    if (std::none_of(into.begin(), into.end(), [&](const ResourceRecord& held) { return sameRecord(held, r); }))
        into.push_back(r);
}

}  // namespace

// Port 0 lets the system pick a free port, so callers must ask port() where to send queries.
// _group stays null here, which makes _read answer each sender directly.
FakeMdnsResponder::FakeMdnsResponder(Mode mode) : _mode(mode)
{
    if (!_socket.bind(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fake mDNS responder cannot listen on loopback");
    connect(&_socket, &QUdpSocket::readyRead, this, &FakeMdnsResponder::_read);
}

FakeMdnsResponder::FakeMdnsResponder(Mode mode, const QHostAddress& group, quint16 port, const QNetworkInterface& iface,
                                     bool exclusive)
    : _mode(mode), _group(group)
{
    // Sharing lets other mDNS programs on this machine hold the same port; an exclusive bind fails
    // if the port is taken.
    const auto sharing = exclusive ? QAbstractSocket::DontShareAddress
                                   : QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // The bind has to come before the join, as Qt joins a group only on a bound socket.
    if (!_socket.bind(QHostAddress::AnyIPv4, port, sharing))
        throw std::runtime_error("the fake mDNS responder cannot listen: " + _socket.errorString().toStdString());
    // Multicast DNS sends with an IP TTL of 255, and some receivers check it.
    _socket.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(255));
    if (!_socket.joinMulticastGroup(group, iface))
        throw std::runtime_error("the fake mDNS responder cannot join the group: " + _socket.errorString().toStdString());
    // Joining sets where datagrams are received; this sets the interface that outgoing multicast
    // leaves by, which the system would choose otherwise.
    _socket.setMulticastInterface(iface);
    connect(&_socket, &QUdpSocket::readyRead, this, &FakeMdnsResponder::_read);
}

ResourceRecord FakeMdnsResponder::ptr(const std::string& name, const std::string& target)
{
    return record(name, RecordType::ptr, PtrData{DnsName::fromText(target)});
}

ResourceRecord FakeMdnsResponder::srv(const std::string& name, const std::string& host, std::uint16_t port)
{
    return record(name, RecordType::srv, SrvData{0, 0, port, DnsName::fromText(host)});
}

ResourceRecord FakeMdnsResponder::a(const std::string& name, std::array<std::uint8_t, 4> address)
{
    return record(name, RecordType::a, AData{address});
}

ResourceRecord FakeMdnsResponder::txt(const std::string& name, std::vector<std::string> strings)
{
    return record(name, RecordType::txt, TxtData{std::move(strings)});
}

void FakeMdnsResponder::add(ResourceRecord r)
{
    _records.push_back(std::move(r));
}

// The records form a chain that a client follows: PTR to the instance, SRV to the host, A to the
// address. For instance "WY0001" and host "wy0001" the PTR points to "WY0001._wydevice._tcp.local"
// and the SRV to "wy0001.local". Each entry in texts becomes a TXT record of its own.
void FakeMdnsResponder::addInstrument(const Instrument& instrument)
{
    const bool standard = _mode == Mode::standard;
    const std::string instance = instrument.instance + "._wydevice._tcp.local";
    const std::string host = instrument.host + ".local";
    // Unique records carry the cache-flush bit where standard responders set it.
    auto unique = [standard](ResourceRecord r) {
        r.cacheFlush = standard;
        return r;
    };
    // The bare mode drops "local" from the PTR's own name alone; its target and the other records
    // keep it. The PTR gets no cache-flush bit because several instruments share that name, and
    // the bit would make clients forget the others.
    add(ptr(standard ? "_wydevice._tcp.local" : "_wydevice._tcp", instance));
    add(unique(srv(instance, host, instrument.port)));
    for (const auto& address : instrument.addresses)
        add(unique(a(host, address)));
    for (const auto& strings : instrument.texts)
        add(unique(txt(instance, strings)));
}

void FakeMdnsResponder::_read()
{
    // Drains the socket, since one readyRead can stand for several datagrams and is not repeated
    // for those left unread.
    while (_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket.receiveDatagram();
        if (!datagram.isValid())
            return;
        const QByteArray data = datagram.data();
        Message query;
        try {
            query = decodeMessage({reinterpret_cast<const std::uint8_t*>(data.constData()),
                                   static_cast<std::size_t>(data.size())});
        } catch (const DnsError&) {
            // An undecodable datagram is dropped before it is counted, and the loop goes on to the
            // next one.
            continue;
        }
        // A socket in the group also hears the responses sent there, possibly its own.
        if (query.isResponse())
            continue;
        // Logged before the silent check, so a test can count queries that get no answer.
        ++_queries;
        _questions.append(QList<Question>(query.questions.begin(), query.questions.end()));
        _knownAnswers.append(QList<ResourceRecord>(query.answers.begin(), query.answers.end()));
        if (silent)
            continue;
        const Message response = _mode == Mode::bare ? _bareAnswer(query) : _standardAnswer(query);
        // No match means no datagram at all, even when the bare mode has filled the additionals.
        if (response.answers.empty())
            continue;
        const auto senderPort = static_cast<quint16>(datagram.senderPort());
        // Three cases get a direct reply: loopback mode, a sender on a port other than this one,
        // and a question with the unicast bit. With port 5353, a query from port 40000 is answered
        // to 40000. One such question sends the whole response that way.
        const bool unicast = _group.isNull() || senderPort != port() ||
                             std::any_of(query.questions.begin(), query.questions.end(),
                                         [](const Question& q) { return q.unicastResponse; });
        if (unicast)
            _send(response, datagram.senderAddress(), senderPort);
        else
            _send(response, _group, port());
    }
}

// Types must be equal, so a question of type "any" matches none of the stored PTR, SRV, A and TXT
// records. With additionals on, all records not asked for are attached, related or not.
Message FakeMdnsResponder::_bareAnswer(const Message& query) const
{
    Message response;
    response.id = query.id;
    response.flags = kFlagResponse | kFlagAuthoritative;
    for (const auto& r : _records) {
        const bool asked = std::any_of(query.questions.begin(), query.questions.end(),
                                       [&](const Question& q) { return q.type == r.type && q.name.sameAs(r.name); });
        if (asked)
            response.answers.push_back(r);
        else if (withAdditionals)
            response.additionals.push_back(r);
    }
    return response;
}

Message FakeMdnsResponder::_standardAnswer(const Message& query) const
{
    Message response;
    response.flags = kFlagResponse | kFlagAuthoritative;
    const auto knownEnough = [&](const ResourceRecord& r) {
        // A known answer suppresses a record while at least half its TTL is left: for the 120
        // seconds set in record(), 60 is enough and 59 is not.
        return std::any_of(query.answers.begin(), query.answers.end(), [&](const ResourceRecord& known) {
            return sameRecord(known, r) && known.ttl * 2 >= r.ttl;
        });
    };
    for (const auto& q : query.questions) {
        if (!underLocal(q.name))
            continue;
        for (const auto& r : _records) {
            // Several questions can match the same record, for instance one for its type and one
            // for "any"; addOnce keeps it from being sent twice.
            if (answers(q, r) && !knownEnough(r))
                addOnce(response.answers, r);
        }
    }
    if (!withAdditionals)
        return response;
    const auto recordsOf = [&](const DnsName& name, RecordType type) {
        std::vector<ResourceRecord> out;
        for (const auto& r : _records) {
            if (r.is(type) && r.name.sameAs(name))
                out.push_back(r);
        }
        return out;
    };
    std::vector<ResourceRecord> extra;
    const auto addHost = [&](const SrvData& srv) {
        for (const auto& address : recordsOf(srv.target, RecordType::a))
            addOnce(extra, address);
    };
    // A PTR answer brings the SRV and TXT records of its instance and the host's addresses; an SRV
    // answer brings the addresses. Answers of other types add nothing.
    for (const auto& answer : response.answers) {
        if (const auto* pointer = std::get_if<PtrData>(&answer.data)) {
            for (const auto& service : recordsOf(pointer->target, RecordType::srv)) {
                addOnce(extra, service);
                addHost(std::get<SrvData>(service.data));
            }
            for (const auto& text : recordsOf(pointer->target, RecordType::txt))
                addOnce(extra, text);
        } else if (const auto* service = std::get_if<SrvData>(&answer.data)) {
            addHost(*service);
        }
    }
    for (const auto& r : extra) {
        // A record already in the answers is not repeated: if PTR and SRV were both asked for, the
        // SRV stays out of the additionals.
        if (std::none_of(response.answers.begin(), response.answers.end(),
                         [&](const ResourceRecord& held) { return sameRecord(held, r); }))
            response.additionals.push_back(r);
    }
    return response;
}

void FakeMdnsResponder::_send(const Message& response, const QHostAddress& to, quint16 port)
{
    const QByteArray bytes = bytesOf(encodeMessage(response));
    // The noise goes before each copy, so with both switches on the receiver gets noise, answer,
    // noise, answer.
    for (int i = 0; i < (answerTwice ? 2 : 1); ++i) {
        if (!noiseBefore.isEmpty())
            _socket.writeDatagram(noiseBefore, to, port);
        _socket.writeDatagram(bytes, to, port);
    }
}

}  // namespace support
