#pragma once

// The records a multicast DNS client has heard, each kept for its time to live, so a
// lookup of something already known is answered without asking the network. Bounded:
// past its capacity the record that would expire first goes. Plain C++; the caller
// gives the time.
//
// A record the client still wants (a lookup returned it) is asked for again before
// it expires, at 80, 85, 90 and 95 % of its time to live: refreshesDue() names what
// to ask, and hearing the record again starts its count anew.

#include "services/device_discovery/dns_message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace client::dns {

class MdnsCache {
public:
    explicit MdnsCache(std::size_t capacity = 512) : _capacity(capacity) {}

    // The records of one message. A known record is refreshed, a TTL of 0 removes it
    // (the sender's goodbye), and a record with the cache-flush bit replaces the
    // records of its name and type that this message does not hold.
    void add(const std::vector<ResourceRecord>& records, std::int64_t nowMs);

    // The unexpired records of that name (without case) and type, oldest first.
    [[nodiscard]] std::vector<ResourceRecord> find(std::uint16_t type, const DnsName& name, std::int64_t nowMs);

    // What a query for that name and type lists as known answers: the records with
    // more than half of their time to live left, each with the seconds left as TTL.
    [[nodiscard]] std::vector<ResourceRecord> knownAnswers(std::uint16_t type, const DnsName& name,
                                                           std::int64_t nowMs);

    // Marks the records of that name and type as wanted: kept fresh from now on.
    void want(std::uint16_t type, const DnsName& name);
    // The questions (one per name and type) of wanted records past their next
    // refresh point; each point is given out once.
    [[nodiscard]] std::vector<Question> refreshesDue(std::int64_t nowMs);
    // When the next refresh point comes; none while nothing is wanted.
    [[nodiscard]] std::optional<std::int64_t> nextRefreshMs() const;

    [[nodiscard]] std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        ResourceRecord record;
        DnsName key;  // the folded name
        std::int64_t heardMs = 0;
        std::int64_t expiresMs = 0;
        bool wanted = false;
        int refreshes = 0;  // refresh points given out since last heard
    };

    void _dropExpired(std::int64_t nowMs);
    [[nodiscard]] static std::optional<std::int64_t> _refreshAt(const Entry& entry);

    std::size_t _capacity;
    std::vector<Entry> _entries;  // in the order first heard
};

}  // namespace client::dns
