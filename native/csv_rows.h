#pragma once

// The text of an export as CSV: UTF-8 with a byte-order mark, CRLF line ends, RFC
// 4180 quoting (a field holding a comma, a quote, CR or LF is quoted, quotes
// doubled), numbers in their shortest form that reads back to the same double. A
// text field starting with = + - @ gets a leading ' so a spreadsheet never runs it
// as a formula. One formatter per thread: it keeps the local-time cache.

#include "export_columns.h"
#include "local_time.h"

#include <string>
#include <string_view>
#include <vector>

namespace wydata {

class CsvRows {
public:
    CsvRows(const ExportColumns& columns, const std::vector<std::string>& targetIds);

    // The byte-order mark and the titles' line.
    [[nodiscard]] static std::string header(const ExportColumns& columns);

    // Appends one line per row.
    void append(std::string& out, const std::vector<ReadRow>& rows);

    // One text field as it goes into the file.
    static void appendText(std::string& out, std::string_view text);

private:
    std::vector<int> _valueIndexes;
    std::vector<std::string> _targetFields;  // each target's field and its comma, made once
    LocalTime _time;
};

}  // namespace wydata
