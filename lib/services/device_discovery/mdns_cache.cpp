/*
 * Keeps the records in one vector that the methods scan from the front. add() fills it, find() and
 * knownAnswers() copy matches out, and want() marks entries that refreshesDue() then moves through
 * their refresh points. Times passed in must come from one clock, since expiry and refresh points
 * are computed from the time given to add().
 */
#include "services/device_discovery/mdns_cache.h"

#include <algorithm>
#include <array>

namespace client::dns {
namespace {

// Per cent of the time to live at which a wanted record is asked for again.
constexpr std::array<int, 4> kRefreshPercent{80, 85, 90, 95};

// The TTL and the cache-flush bit are left out, so a record announced again with another TTL still
// counts as the same one.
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
        // Widened to 64 bits before the multiplication: a TTL of 120 heard at 5000 expires at
        // 125000.
        const std::int64_t expires = nowMs + static_cast<std::int64_t>(record.ttl) * 1000;
        if (known != _entries.end()) {
            // The wanted mark and the place in the vector stay as they were; only the refresh
            // count starts again.
            known->record = record;
            known->heardMs = nowMs;
            known->expiresMs = expires;
            known->refreshes = 0;
            continue;
        }
        // Without this check the eviction below would erase the end iterator of an empty vector.
        if (_capacity == 0)
            continue;
        if (_entries.size() >= _capacity) {
            auto soonest = std::min_element(_entries.begin(), _entries.end(),
                                            [](const Entry& a, const Entry& b) { return a.expiresMs < b.expiresMs; });
            _entries.erase(soonest);
        }
        _entries.push_back({record, record.name.folded(), nowMs, expires});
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

std::vector<ResourceRecord> MdnsCache::knownAnswers(std::uint16_t type, const DnsName& name, std::int64_t nowMs)
{
    _dropExpired(nowMs);
    const DnsName key = name.folded();
    std::vector<ResourceRecord> out;
    for (const auto& e : _entries) {
        const std::int64_t leftMs = e.expiresMs - nowMs;
        // At a TTL of 120, 60000 ms left is exactly half and is skipped; 60001 ms left is listed
        // with a TTL of 60.
        if (e.record.type != type || e.key != key || leftMs * 2 <= static_cast<std::int64_t>(e.record.ttl) * 1000)
            continue;
        ResourceRecord known = e.record;
        known.ttl = static_cast<std::uint32_t>(leftMs / 1000);
        out.push_back(std::move(known));
    }
    return out;
}

void MdnsCache::want(std::uint16_t type, const DnsName& name)
{
    const DnsName key = name.folded();
    for (auto& e : _entries) {
        if (e.record.type == type && e.key == key)
            e.wanted = true;
    }
}

std::vector<Question> MdnsCache::refreshesDue(std::int64_t nowMs)
{
    _dropExpired(nowMs);
    std::vector<Question> out;
    for (auto& e : _entries) {
        bool due = false;
        // A late call uses up every point already passed but asks once: with a TTL of 120 heard at
        // 0, a call at 103000 consumes 96000 and 102000, leaving 108000 next.
        for (std::optional<std::int64_t> at = _refreshAt(e); at && *at <= nowMs; at = _refreshAt(e)) {
            ++e.refreshes;
            due = true;
        }
        if (!due)
            continue;
        Question question{e.record.name, e.record.type, e.record.klass, false};
        // Two addresses of one host share a question, yet both entries have had their points
        // counted.
        const bool asked = std::any_of(out.begin(), out.end(), [&](const Question& q) {
            return q.type == question.type && q.name.sameAs(question.name);
        });
        if (!asked)
            out.push_back(std::move(question));
    }
    return out;
}

std::optional<std::int64_t> MdnsCache::nextRefreshMs() const
{
    std::optional<std::int64_t> next;
    for (const auto& e : _entries) {
        const std::optional<std::int64_t> at = _refreshAt(e);
        if (at && (!next || *at < *next))
            next = at;
    }
    return next;
}

std::optional<std::int64_t> MdnsCache::_refreshAt(const Entry& entry)
{
    // The bound also keeps the index into kRefreshPercent valid.
    if (!entry.wanted || entry.refreshes >= static_cast<int>(kRefreshPercent.size()))
        return std::nullopt;
    const std::int64_t ttlMs = static_cast<std::int64_t>(entry.record.ttl) * 1000;
    return entry.heardMs + ttlMs * kRefreshPercent[static_cast<std::size_t>(entry.refreshes)] / 100;
}

void MdnsCache::_dropExpired(std::int64_t nowMs)
{
    std::erase_if(_entries, [nowMs](const Entry& e) { return e.expiresMs <= nowMs; });
}

}  // namespace client::dns
