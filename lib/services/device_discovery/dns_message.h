#pragma once

// The DNS message format as multicast DNS uses it: header, questions and resource
// records, with the record data of A, PTR, SRV and TXT read into fields and every
// other type kept as its bytes. Plain C++ without Qt, so the fuzzer compiles these
// very sources.
//
// Decoding never trusts the input: a truncated message, a compression pointer that
// does not point strictly backwards (the only way a pointer loop can form), a label
// of a reserved kind, a name of more than 255 octets, or record data that overruns
// its length or does not fit its type ends in DnsError, never in a read out of range.
// Encoding compresses names (exact label matches only, so a decoded message encodes
// back to the same labels) and refuses what the format cannot carry with DnsError.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace client::dns {

class DnsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RecordType : std::uint16_t { a = 1, ptr = 12, txt = 16, aaaa = 28, srv = 33, any = 255 };

inline constexpr std::uint16_t kClassIn = 1;
inline constexpr std::size_t kMaxNameOctets = 255;  // on the wire, the final zero included
inline constexpr std::size_t kMaxLabelOctets = 63;

// A domain name as its labels, the root as none. Labels are octets: they may hold
// dots or any other byte.
struct DnsName {
    std::vector<std::string> labels;

    bool operator==(const DnsName&) const = default;

    // "a.b.c"; a backslash takes the next character literally ("my\.box.local" is two
    // labels). "" and "." are the root. No checks: encoding refuses what cannot go out.
    [[nodiscard]] static DnsName fromText(std::string_view text);
    // The labels joined by dots, dots and backslashes inside a label escaped; "." for
    // the root.
    [[nodiscard]] std::string toText() const;
    // Equal with ASCII letters compared without case, as DNS compares names.
    [[nodiscard]] bool sameAs(const DnsName& other) const;
    // The same name with ASCII letters in lower case, for keys.
    [[nodiscard]] DnsName folded() const;
};

struct Question {
    DnsName name;
    std::uint16_t type = 0;
    std::uint16_t klass = kClassIn;  // without the top bit
    bool unicastResponse = false;    // the top bit of the class

    bool operator==(const Question&) const = default;
};

struct AData {
    std::array<std::uint8_t, 4> address{};
    bool operator==(const AData&) const = default;
};

struct PtrData {
    DnsName target;
    bool operator==(const PtrData&) const = default;
};

struct SrvData {
    std::uint16_t priority = 0;
    std::uint16_t weight = 0;
    std::uint16_t port = 0;
    DnsName target;
    bool operator==(const SrvData&) const = default;
};

struct TxtData {
    std::vector<std::string> strings;  // each at most 255 octets
    bool operator==(const TxtData&) const = default;
};

// Data of any other type, as it came.
struct RawData {
    std::vector<std::uint8_t> bytes;
    bool operator==(const RawData&) const = default;
};

using RecordData = std::variant<RawData, AData, PtrData, SrvData, TxtData>;

struct ResourceRecord {
    DnsName name;
    std::uint16_t type = 0;
    std::uint16_t klass = kClassIn;  // without the top bit
    bool cacheFlush = false;         // the top bit of the class
    std::uint32_t ttl = 0;           // seconds
    // AData for type A, PtrData for PTR, SrvData for SRV, TxtData for TXT, RawData
    // for every other type; encoding refuses another pairing.
    RecordData data;

    bool operator==(const ResourceRecord&) const = default;

    [[nodiscard]] bool is(RecordType t) const { return type == static_cast<std::uint16_t>(t); }
};

inline constexpr std::uint16_t kFlagResponse = 0x8000;
inline constexpr std::uint16_t kFlagAuthoritative = 0x0400;

struct Message {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;  // the header's second word as it is
    std::vector<Question> questions;
    std::vector<ResourceRecord> answers;
    std::vector<ResourceRecord> authorities;
    std::vector<ResourceRecord> additionals;

    bool operator==(const Message&) const = default;

    [[nodiscard]] bool isResponse() const { return (flags & kFlagResponse) != 0; }
};

// Bytes after the last record are ignored.
[[nodiscard]] Message decodeMessage(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::vector<std::uint8_t> encodeMessage(const Message& message);

// A one-question query as a multicast DNS querier sends it (id 0, no flags).
[[nodiscard]] Message queryMessage(const DnsName& name, RecordType type);
// A query of several questions; `knownAnswers` go in its answer section, so
// responders leave out what the querier already holds.
[[nodiscard]] Message queryMessage(std::vector<Question> questions, std::vector<ResourceRecord> knownAnswers = {});

}  // namespace client::dns
