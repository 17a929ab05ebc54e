#pragma once

// Times of rows in the process's local time zone, as the export files show them.
// Rows come in time order, so the broken-down time is worked out once per second.

#include <cstdint>
#include <ctime>
#include <string_view>

namespace wydata {

class LocalTime {
public:
    // "yyyy-MM-dd HH:mm:ss.zzz"; valid until the next call.
    [[nodiscard]] std::string_view text(std::int64_t utcMs);

    // Days since 1899-12-30 in local time, the spreadsheet's date-time value.
    [[nodiscard]] double serialDays(std::int64_t utcMs);

private:
    void _at(std::int64_t second);

    std::int64_t _second = INT64_MIN;
    long _offsetSeconds = 0;
    char _text[32] = {};
    int _secondLength = 0;  // the characters before ".zzz"
};

}  // namespace wydata
