/*
 * Formats UTC milliseconds as local date-time text and as spreadsheet day numbers. text rewrites
 * only the seconds and milliseconds behind a cached prefix; when the second leaves the cached
 * minute, _minuteAt rebuilds the prefix with the offset from _offsetAt, which calls _learnOffset
 * when the second leaves the stretch already known. These caches are members changed without a
 * lock, and the returned view points into one of them, so an instance must not be shared between
 * threads without locking.
 */
#include "local_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace wydata {
namespace {

constexpr std::int64_t kProbeSpan = 15 * 60;  // seconds

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero, so an inexact negative quotient is lowered by one: -1 ms
    // over 1000 gives second -1 with 999 ms left, not second 0 with -1 ms.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct TwoDigits {
    char pairs[100][2];
    constexpr TwoDigits() : pairs()
    {
        for (int i = 0; i < 100; ++i) {
            pairs[i][0] = static_cast<char>('0' + i / 10);
            pairs[i][1] = static_cast<char>('0' + i % 10);
        }
    }
};

constexpr TwoDigits kDigits;

// The value indexes the table directly, so it must be 0 to 99. The result points to where the next
// character goes.
char* putTwo(char* out, int value)
{
    out[0] = kDigits.pairs[value][0];
    out[1] = kDigits.pairs[value][1];
    return out + 2;
}

// The zone's offset at `second`; false when the zone cannot tell.
bool zoneOffset(std::int64_t second, long& offset)
{
    const auto t = static_cast<std::time_t>(second);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    offset = tm.tm_gmtoff;
    return true;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// The proleptic Gregorian date of a count of days since 1970-01-01.
CivilDate civilFromDays(std::int64_t days)
{
    // Counting from 0000-03-01 puts the leap day at the end of a year, and 146097 days make an era
    // of 400 years. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year,
    // shifted month 10, hence 1970-01-01.
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

}  // namespace

void LocalTime::_learnOffset(std::int64_t second)
{
    long offset = 0;
    if (!zoneOffset(second, offset)) {
        // When the zone gives no answer, offset 0 is kept for this one second only, so the next
        // second asks again.
        _offsetFrom = _offsetTo = second;
        _offset = 0;
        return;
    }
    // A second just past the known stretch with the same offset joins it: no change
    // fits between two equal offsets less than the probe span apart.
    if (offset == _offset && _offsetFrom <= _offsetTo && second > _offsetTo && second - _offsetTo <= kProbeSpan)
        _offsetTo = second;
    else
        _offsetFrom = _offsetTo = second;
    _offset = offset;
    // Look one span ahead; when the offset differs there, the change lies between and
    // is found by halving.
    long ahead = 0;
    const std::int64_t probe = second + kProbeSpan;
    if (zoneOffset(probe, ahead) && ahead == offset) {
        _offsetTo = probe;
        return;
    }
    // The second in same has the known offset, the one in other has not or could not be read. They
    // end one second apart, after about ten halvings of the 900 seconds, and same becomes the end
    // of the stretch.
    std::int64_t same = second;
    std::int64_t other = probe;
    while (other - same > 1) {
        const std::int64_t middle = same + (other - same) / 2;
        long at = 0;
        if (zoneOffset(middle, at) && at == offset)
            same = middle;
        else
            other = middle;
    }
    _offsetTo = same;
}

long LocalTime::_offsetAt(std::int64_t second)
{
    if (second < _offsetFrom || second > _offsetTo)
        _learnOffset(second);
    return _offset;
}

void LocalTime::_minuteAt(std::int64_t second)
{
    const long offset = _offsetAt(second);
    const std::int64_t local = second + offset;
    const std::int64_t minuteStart = floorDiv(local, 60) * 60;
    // The minute is cut to the stretch where the offset holds, as the prefix may be wrong outside
    // it. With offset 3600 and a stretch starting at second 125, the minute 120 to 179 becomes 125
    // to 179, and its first second shows as 5.
    _minuteFrom = std::max(minuteStart - offset, _offsetFrom);
    _minuteTo = std::min(minuteStart - offset + 59, _offsetTo);
    _minuteFirstSecond = static_cast<int>(_minuteFrom + offset - minuteStart);

    const std::int64_t days = floorDiv(minuteStart, 86400);
    const auto minuteOfDay = static_cast<int>((minuteStart - days * 86400) / 60);
    const CivilDate date = civilFromDays(days);
    // The table of digit pairs serves years 0 to 9999 only. Other years can take more characters,
    // which is why the prefix length is stored and not assumed.
    if (date.year < 0 || date.year > 9999) {
        _prefixLength = std::snprintf(_text, sizeof _text, "%04lld-%02d-%02d %02d:%02d:",
                                      static_cast<long long>(date.year), date.month, date.day, minuteOfDay / 60,
                                      minuteOfDay % 60);
        return;
    }
    char* out = _text;
    const auto year = static_cast<int>(date.year);
    out = putTwo(out, year / 100);
    out = putTwo(out, year % 100);
    *out++ = '-';
    out = putTwo(out, date.month);
    *out++ = '-';
    out = putTwo(out, date.day);
    *out++ = ' ';
    out = putTwo(out, minuteOfDay / 60);
    *out++ = ':';
    out = putTwo(out, minuteOfDay % 60);
    *out++ = ':';
    _prefixLength = static_cast<int>(out - _text);
}

std::string_view LocalTime::text(std::int64_t utcMs)
{
    const std::int64_t second = floorDiv(utcMs, 1000);
    if (second < _minuteFrom || second > _minuteTo)
        _minuteAt(second);
    // Lies in 0 to 999 before 1970 too, because second was rounded down.
    const auto ms = static_cast<int>(utcMs - second * 1000);
    char* out = _text + _prefixLength;
    out = putTwo(out, static_cast<int>(second - _minuteFrom) + _minuteFirstSecond);
    *out++ = '.';
    *out++ = static_cast<char>('0' + ms / 100);
    out = putTwo(out, ms % 100);
    return {_text, static_cast<std::size_t>(out - _text)};
}

double LocalTime::serialDays(std::int64_t utcMs)
{
    constexpr double kEpochSerial = 25569.0;  // 1970-01-01
    // The offset is in seconds, hence the factor: with offset 7200, utcMs 0 becomes 7200000 local
    // ms, one twelfth of a day past 25569.
    const std::int64_t localMs = utcMs + static_cast<std::int64_t>(_offsetAt(floorDiv(utcMs, 1000))) * 1000;
    return kEpochSerial + static_cast<double>(localMs) / 86400000.0;
}

}  // namespace wydata
