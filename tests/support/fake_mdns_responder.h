#pragma once

// A multicast DNS responder on 127.0.0.1, port chosen by the system, for the mDNS
// client pointed at it (group 127.0.0.1, listen port 0). It answers each query
// straight to its sender, as a responder answers a querier that does not listen on
// the mDNS port, from the records it holds: those of the question's name and type as
// answers, and (withAdditionals) every other record as additional records, the way
// instruments send them, so the follow-up lookups come from the client's cache. A
// question nothing matches gets no answer. Every question is recorded.
// Faults: silence, a datagram that does not decode before each answer, every answer
// sent twice.

#include "services/device_discovery/dns_message.h"

#include <QByteArray>
#include <QList>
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
    // One instrument's advertisement: PTR "_wydevice._tcp" → "<instance>._wydevice._tcp.local",
    // its SRV (host "<host>.local" and port), one A record per address, one TXT
    // record per entry of `texts` (each a list of strings).
    struct Instrument {
        std::string instance;
        std::string host;
        std::uint16_t port = 0;
        std::vector<std::array<std::uint8_t, 4>> addresses{{127, 0, 0, 1}};
        std::vector<std::vector<std::string>> texts;
    };

    FakeMdnsResponder();

    [[nodiscard]] quint16 port() const { return _socket.localPort(); }

    void add(client::dns::ResourceRecord record);
    void addInstrument(const Instrument& instrument);
    void clearRecords() { _records.clear(); }

    [[nodiscard]] const QList<client::dns::Question>& questions() const { return _questions; }
    [[nodiscard]] qsizetype queryCount() const { return _questions.size(); }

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
    void _answer(const client::dns::Message& query, const QHostAddress& to, quint16 port);

    QUdpSocket _socket;
    std::vector<client::dns::ResourceRecord> _records;
    QList<client::dns::Question> _questions;
};

}  // namespace support
