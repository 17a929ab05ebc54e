#include "support/fake_mdns_responder.h"

#include <QNetworkDatagram>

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

}  // namespace

FakeMdnsResponder::FakeMdnsResponder()
{
    if (!_socket.bind(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fake mDNS responder cannot listen on loopback");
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

void FakeMdnsResponder::addInstrument(const Instrument& instrument)
{
    const std::string instance = instrument.instance + "._wydevice._tcp.local";
    const std::string host = instrument.host + ".local";
    add(ptr("_wydevice._tcp", instance));
    add(srv(instance, host, instrument.port));
    for (const auto& address : instrument.addresses)
        add(a(host, address));
    for (const auto& strings : instrument.texts)
        add(txt(instance, strings));
}

void FakeMdnsResponder::_read()
{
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
            continue;
        }
        if (query.isResponse())
            continue;
        _questions.append(QList<Question>(query.questions.begin(), query.questions.end()));
        if (!silent)
            _answer(query, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}

void FakeMdnsResponder::_answer(const Message& query, const QHostAddress& to, quint16 port)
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
    if (response.answers.empty())
        return;
    const QByteArray bytes = bytesOf(encodeMessage(response));
    for (int i = 0; i < (answerTwice ? 2 : 1); ++i) {
        if (!noiseBefore.isEmpty())
            _socket.writeDatagram(noiseBefore, to, port);
        _socket.writeDatagram(bytes, to, port);
    }
}

}  // namespace support
