// The record cache: time to live, goodbyes, cache-flush and its bound.

#include "services/device_discovery/mdns_cache.h"

#include <gtest/gtest.h>

namespace {

using namespace client::dns;

// The ttl is in seconds while the cache is given its times in milliseconds; a ttl of 0 makes the
// record a goodbye.
ResourceRecord aRecord(const std::string& name, std::uint8_t last, std::uint32_t ttl = 120, bool flush = false)
{
    ResourceRecord r;
    r.name = DnsName::fromText(name);
    r.type = static_cast<std::uint16_t>(RecordType::a);
    r.ttl = ttl;
    r.cacheFlush = flush;
    r.data = AData{{10, 0, 0, last}};
    return r;
}

const std::uint16_t kA = static_cast<std::uint16_t>(RecordType::a);
const DnsName kHost = DnsName::fromText("wy0001.local");

// Keeps the cache's order; std::get throws for a record that is not an address.
std::vector<std::uint8_t> lastBytes(const std::vector<ResourceRecord>& records)
{
    std::vector<std::uint8_t> out;
    for (const auto& r : records)
        out.push_back(std::get<AData>(r.data).address[3]);
    return out;
}

TEST(MdnsCacheTest, KeepsRecordsForTheirTimeToLiveAndFindsThemWithoutCase)
{
    MdnsCache cache;
    cache.add({aRecord("WY0001.local", 1, 10), aRecord("wy0001.local", 2, 20)}, 0);
    // 10 s from time 0 still holds at 9'999 ms and is over at 10'000 exactly.
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 9'999)), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 10'000)), (std::vector<std::uint8_t>{2}));
    EXPECT_TRUE(cache.find(kA, kHost, 20'000).empty());
    EXPECT_TRUE(cache.find(static_cast<std::uint16_t>(RecordType::txt), kHost, 0).empty());
}

TEST(MdnsCacheTest, ARecordHeardAgainIsRefreshedNotDoubled)
{
    MdnsCache cache;
    cache.add({aRecord("wy0001.local", 1, 10)}, 0);
    cache.add({aRecord("wy0001.local", 1, 10)}, 8'000);
    EXPECT_EQ(cache.size(), 1u);
    // Heard again at 8 s, the record lasts until 18 s; on its first hearing alone it would have
    // ended at 10 s.
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 17'000)), (std::vector<std::uint8_t>{1}));
}

TEST(MdnsCacheTest, AGoodbyeRemovesTheRecord)
{
    MdnsCache cache;
    cache.add({aRecord("wy0001.local", 1), aRecord("wy0001.local", 2)}, 0);
    // The goodbye matches by address as well as by name, so the second record of the host stays.
    cache.add({aRecord("wy0001.local", 1, 0)}, 1);
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 2)), (std::vector<std::uint8_t>{2}));
}

TEST(MdnsCacheTest, CacheFlushReplacesWhatTheMessageDoesNotHold)
{
    MdnsCache cache;
    cache.add({aRecord("wy0001.local", 1), aRecord("wy0001.local", 2), aRecord("other.local", 3)}, 0);
    // The flush works per message, not per record: 4 does not push out 2, which came with it,
    // while 1 is dropped as absent. Other names are untouched.
    cache.add({aRecord("wy0001.local", 2, 120, true), aRecord("wy0001.local", 4, 120, true)}, 1);
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 2)), (std::vector<std::uint8_t>{2, 4}));
    EXPECT_EQ(cache.find(kA, DnsName::fromText("other.local"), 2).size(), 1u);
}

TEST(MdnsCacheTest, PastItsCapacityTheSoonestToExpireGoes)
{
    MdnsCache cache(2);
    cache.add({aRecord("wy0001.local", 1, 100), aRecord("wy0001.local", 2, 5)}, 0);
    // The ends are at 100, 5 and 50 s, so 2 goes, neither the oldest entry nor the newcomer.
    cache.add({aRecord("wy0001.local", 3, 50)}, 0);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(lastBytes(cache.find(kA, kHost, 0)), (std::vector<std::uint8_t>{1, 3}));
}

}  // namespace
