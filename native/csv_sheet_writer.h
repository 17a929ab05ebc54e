#pragma once

// An export as CSV: UTF-8 with a byte-order mark, CRLF line ends, RFC 4180 quoting
// (a field holding a comma, a quote, CR or LF is quoted, quotes doubled), numbers in
// their shortest form that reads back to the same double. A text field starting
// with = + - @ gets a leading ' so a spreadsheet never runs it as a formula.

#include "export_columns.h"
#include "local_time.h"

#include <cstdint>
#include <string>

namespace wydata {

class CsvSheetWriter final : public SheetWriter {
public:
    // Writes to `fd`, a file open for writing that stays the caller's; `path` names
    // it in failures.
    CsvSheetWriter(int fd, std::string path);

    void header(const ExportColumns& columns) override;
    void row(std::string_view targetId, const DisplacementValues& row) override;
    void close() override;

    // One field as it goes into the file.
    static void appendText(std::string& out, std::string_view text);

private:
    void _flush();

    int _fd;
    std::string _path;
    std::int64_t _written = 0;
    std::string _buffer;
    std::vector<int> _valueIndexes;
    // The last target's field, made once per target rather than per row.
    std::string _targetId;
    std::string _targetField;
    LocalTime _time;
};

}  // namespace wydata
