#pragma once

// The records a multicast DNS client has heard, each kept for its time to live, so a
// lookup of something already known is answered without asking the network. Bounded:
// past its capacity the record that would expire first goes. Plain C++; the caller
// gives the time.

#include "services/device_discovery/dns_message.h"

#include <cstddef>
#include <cstdint>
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

    [[nodiscard]] std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        ResourceRecord record;
        DnsName key;  // the folded name
        std::int64_t expiresMs = 0;
    };

    void _dropExpired(std::int64_t nowMs);

    std::size_t _capacity;
    std::vector<Entry> _entries;  // in the order first heard
};

}  // namespace client::dns
