#pragma once

// Times of rows in the process's local time zone, as the export files show them.
// Rows come in time order, target by target, so the zone is asked rarely: the UTC
// offset is kept for the stretch of time it is known to hold (one question to the
// zone per quarter hour of rows, a few more near a change of offset), and the text
// up to the minute is made once per minute. Changes of offset are taken to be more
// than a quarter hour apart, as they are in every zone.

#include <cstdint>
#include <string_view>

namespace wydata {

class LocalTime {
public:
    // "yyyy-MM-dd HH:mm:ss.zzz"; valid until the next call.
    [[nodiscard]] std::string_view text(std::int64_t utcMs);

    // Days since 1899-12-30 in local time, the spreadsheet's date-time value.
    [[nodiscard]] double serialDays(std::int64_t utcMs);

private:
    // The zone's offset at `second`, in seconds east of UTC.
    [[nodiscard]] long _offsetAt(std::int64_t second);
    void _learnOffset(std::int64_t second);
    void _minuteAt(std::int64_t second);

    // `_offset` holds for every second of [_offsetFrom, _offsetTo]; empty at first.
    std::int64_t _offsetFrom = 1;
    std::int64_t _offsetTo = 0;
    long _offset = 0;

    // The seconds [_minuteFrom, _minuteTo] show the prefix in `_text`; their second
    // of the minute is `second - _minuteFrom + _minuteFirstSecond`.
    std::int64_t _minuteFrom = 1;
    std::int64_t _minuteTo = 0;
    int _minuteFirstSecond = 0;
    char _text[48] = {};
    int _prefixLength = 0;  // "yyyy-MM-dd HH:mm:"
};

}  // namespace wydata
