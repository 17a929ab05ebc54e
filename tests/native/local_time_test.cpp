// The export's local times beside the C library's own conversion, second by second
// across changes of offset (whole hours, half hours, odd offsets), before the epoch
// and past the year 9999, read in time order, again from the start (as the next
// target's rows come) and in no order at all.

#include "local_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace native_test {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

struct Reference {
    std::string text;
    double serialDays = 0;
};

Reference reference(std::int64_t ms)
{
    const std::int64_t second = floorDiv(ms, 1000);
    const auto t = static_cast<std::time_t>(second);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms - second * 1000));
    return {text, 25569.0 + static_cast<double>(ms + tm.tm_gmtoff * 1000) / 86400000.0};
}

struct ZoneCase {
    std::string name;
    std::string zone;   // a POSIX TZ value
    std::int64_t from;  // UTC seconds
    std::int64_t hours;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class LocalTimes : public testing::TestWithParam<ZoneCase> {
protected:
    void SetUp() override
    {
        const char* before = std::getenv("TZ");
        _before = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("TZ", GetParam().zone.c_str(), 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (_before)
            ::setenv("TZ", _before->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> _before;
};

TEST_P(LocalTimes, MatchTheCLibraryInEveryOrder)
{
    // A step just over a second walks through every millisecond digit as well.
    std::vector<std::int64_t> times;
    for (std::int64_t ms = GetParam().from * 1000; ms < (GetParam().from + GetParam().hours * 3600) * 1000; ms += 1001)
        times.push_back(ms);
    std::vector<std::int64_t> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    shuffled.resize(std::min<std::size_t>(shuffled.size(), 3000));

    wydata::LocalTime local;
    int mismatches = 0;
    for (const auto* order : {&times, &times, &shuffled}) {
        for (const std::int64_t ms : *order) {
            const Reference expected = reference(ms);
            const std::string text(local.text(ms));
            const double serial = local.serialDays(ms);
            if ((text != expected.text || serial != expected.serialDays) && ++mismatches <= 5) {
                ADD_FAILURE() << ms << ": " << text << " / " << serial << ", expected " << expected.text << " / "
                              << expected.serialDays;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimes,
    testing::Values(
        // 2024-03-31 and 2024-10-27, 01:00 UTC.
        ZoneCase{"summer_time_begins", "CET-1CEST,M3.5.0,M10.5.0/3", 1711846800 - 7200, 4},
        ZoneCase{"summer_time_ends", "CET-1CEST,M3.5.0,M10.5.0/3", 1729990800 - 7200, 4},
        // Half an hour more in summer, from 2024-10-06 02:00 local.
        ZoneCase{"half_hour_change", "LHST-10:30LHDT-11,M10.1.0,M4.1.0", 1728129600, 8},
        ZoneCase{"quarter_hour_offset", "NPT-5:45", 1704067200, 2},
        ZoneCase{"negative_half_hours", "NST3:30NDT,M3.2.0,M11.1.0", 1710048600 - 7200, 4},
        ZoneCase{"around_the_epoch", "CET-1CEST,M3.5.0,M10.5.0/3", -7200, 4},
        ZoneCase{"into_the_year_10000", "UTC0", 253402300800 - 3600, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace native_test
