#pragma once

// A multicast DNS responder for the mDNS client, in one of two modes:
//   - bare, shaped like the instruments' own responders: its PTR record is under the
//     bare "_wydevice._tcp", it answers a question for any name it holds, the asked
//     records as answers and (withAdditionals) every other record as additional
//     records;
//   - standard, shaped like RFC 6762/6763 responders (Avahi, Bonjour): every name is
//     under "local" (PTR "_wydevice._tcp.local"), a question for any other name is
//     not answered, the unique records (SRV, TXT, A) carry the cache-flush bit, a
//     PTR answer brings the instance's SRV and TXT and the host's A as additional
//     records (an SRV answer the host's A), and a record the query lists as a known
//     answer with at least half its TTL left is left out.
// On 127.0.0.1 (port chosen by the system) it answers each query straight to its
// sender, as a responder answers a querier that does not listen on the mDNS port.
// On a real group (inside a network namespace a test made) it answers to the group,
// or to the sender when the question asks for unicast or comes from another port.
// A query nothing matches gets no answer. Every question is recorded.
// Faults: silence, a datagram that does not decode before each answer, every answer
// sent twice.

#include "services/device_discovery/dns_message.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QUdpSocket>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

class FakeMdnsResponder final : public QObject {
    Q_OBJECT
public:
    enum class Mode { bare, standard };

    // One instrument's advertisement: PTR "_wydevice._tcp" (bare) or
    // "_wydevice._tcp.local" (standard) → "<instance>._wydevice._tcp.local", its SRV
    // (host "<host>.local" and port), one A record per address, one TXT record per
    // entry of `texts` (each a list of strings).
    struct Instrument {
        std::string instance;
        std::string host;
        std::uint16_t port = 0;
        std::vector<std::array<std::uint8_t, 4>> addresses{{127, 0, 0, 1}};
        std::vector<std::vector<std::string>> texts;
    };

    // On 127.0.0.1.
    explicit FakeMdnsResponder(Mode mode = Mode::bare);
    // On `port` of every address (shared with other listeners unless `exclusive`),
    // joined to `group` on `iface`. Throws when it cannot listen or join.
    FakeMdnsResponder(Mode mode, const QHostAddress& group, quint16 port, const QNetworkInterface& iface,
                      bool exclusive = false);

    [[nodiscard]] Mode mode() const { return _mode; }
    [[nodiscard]] quint16 port() const { return _socket.localPort(); }

    void add(client::dns::ResourceRecord record);
    void addInstrument(const Instrument& instrument);
    void clearRecords() { _records.clear(); }

    [[nodiscard]] const QList<client::dns::Question>& questions() const { return _questions; }
    [[nodiscard]] qsizetype queryCount() const { return _queries; }
    // The known answers of every query, in arrival order.
    [[nodiscard]] const QList<client::dns::ResourceRecord>& knownAnswers() const { return _knownAnswers; }

    bool withAdditionals = true;
    bool silent = false;
    bool answerTwice = false;
    QByteArray noiseBefore;  // sent before each answer when not empty

    // Record builders, TTL 120 s.
    [[nodiscard]] static client::dns::ResourceRecord ptr(const std::string& name, const std::string& target);
    [[nodiscard]] static client::dns::ResourceRecord srv(const std::string& name, const std::string& host,
                                                         std::uint16_t port);
    [[nodiscard]] static client::dns::ResourceRecord a(const std::string& name, std::array<std::uint8_t, 4> address);
    [[nodiscard]] static client::dns::ResourceRecord txt(const std::string& name, std::vector<std::string> strings);

private:
    void _read();
    [[nodiscard]] client::dns::Message _bareAnswer(const client::dns::Message& query) const;
    [[nodiscard]] client::dns::Message _standardAnswer(const client::dns::Message& query) const;
    void _send(const client::dns::Message& response, const QHostAddress& to, quint16 port);

    Mode _mode;
    QUdpSocket _socket;
    QHostAddress _group;  // null on loopback
    std::vector<client::dns::ResourceRecord> _records;
    QList<client::dns::Question> _questions;
    QList<client::dns::ResourceRecord> _knownAnswers;
    qsizetype _queries = 0;
};

}  // namespace support
