#include "local_time.h"

#include <cstdio>

namespace wydata {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void LocalTime::_at(std::int64_t second)
{
    if (second == _second)
        return;
    _second = second;
    const auto t = static_cast<std::time_t>(second);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        _offsetSeconds = 0;
        _secondLength = std::snprintf(_text, sizeof _text, "%lld", static_cast<long long>(second));
        return;
    }
    _offsetSeconds = tm.tm_gmtoff;
    _secondLength = std::snprintf(_text, sizeof _text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string_view LocalTime::text(std::int64_t utcMs)
{
    const std::int64_t second = floorDiv(utcMs, 1000);
    _at(second);
    const auto ms = static_cast<int>(utcMs - second * 1000);
    char* tail = _text + _secondLength;
    tail[0] = '.';
    tail[1] = static_cast<char>('0' + ms / 100);
    tail[2] = static_cast<char>('0' + ms / 10 % 10);
    tail[3] = static_cast<char>('0' + ms % 10);
    return {_text, static_cast<std::size_t>(_secondLength + 4)};
}

double LocalTime::serialDays(std::int64_t utcMs)
{
    _at(floorDiv(utcMs, 1000));
    constexpr double kEpochSerial = 25569.0;  // 1970-01-01
    const std::int64_t localMs = utcMs + static_cast<std::int64_t>(_offsetSeconds) * 1000;
    return kEpochSerial + static_cast<double>(localMs) / 86400000.0;
}

}  // namespace wydata
