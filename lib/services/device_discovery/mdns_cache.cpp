#include "services/device_discovery/mdns_cache.h"

#include <algorithm>

namespace client::dns {
namespace {

bool sameRecord(const ResourceRecord& a, const ResourceRecord& b)
{
    return a.type == b.type && a.klass == b.klass && a.data == b.data && a.name.sameAs(b.name);
}

}  // namespace

void MdnsCache::add(const std::vector<ResourceRecord>& records, std::int64_t nowMs)
{
    _dropExpired(nowMs);
    for (const auto& flushing : records) {
        if (!flushing.cacheFlush)
            continue;
        const DnsName key = flushing.name.folded();
        std::erase_if(_entries, [&](const Entry& e) {
            return e.record.type == flushing.type && e.key == key &&
                   std::none_of(records.begin(), records.end(),
                                [&](const ResourceRecord& r) { return sameRecord(r, e.record); });
        });
    }
    for (const auto& record : records) {
        auto known = std::find_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& e) { return sameRecord(e.record, record); });
        if (record.ttl == 0) {
            if (known != _entries.end())
                _entries.erase(known);
            continue;
        }
        const std::int64_t expires = nowMs + static_cast<std::int64_t>(record.ttl) * 1000;
        if (known != _entries.end()) {
            known->record = record;
            known->expiresMs = expires;
            continue;
        }
        if (_capacity == 0)
            continue;
        if (_entries.size() >= _capacity) {
            auto soonest = std::min_element(_entries.begin(), _entries.end(),
                                            [](const Entry& a, const Entry& b) { return a.expiresMs < b.expiresMs; });
            _entries.erase(soonest);
        }
        _entries.push_back({record, record.name.folded(), expires});
    }
}

std::vector<ResourceRecord> MdnsCache::find(std::uint16_t type, const DnsName& name, std::int64_t nowMs)
{
    _dropExpired(nowMs);
    const DnsName key = name.folded();
    std::vector<ResourceRecord> out;
    for (const auto& e : _entries) {
        if (e.record.type == type && e.key == key)
            out.push_back(e.record);
    }
    return out;
}

void MdnsCache::_dropExpired(std::int64_t nowMs)
{
    std::erase_if(_entries, [nowMs](const Entry& e) { return e.expiresMs <= nowMs; });
}

}  // namespace client::dns
