#pragma once

// An export as XLSX, written by libxlsxwriter in constant-memory mode so memory stays
// flat however many rows there are: a bold header row, target ids as text cells,
// times as date-time cells with milliseconds, values as numbers. A sheet holds at
// most `rowsPerSheet` rows with its header; the rows go on in "Data 2", "Data 3", …

#include "export_columns.h"
#include "local_time.h"

#include <cstdint>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace wydata {

class XlsxSheetWriter final {
public:
    static constexpr std::uint32_t kSheetRows = 1048576;

    // Writes the workbook to `path`, replacing what is there; its temporary files go
    // to the same folder.
    explicit XlsxSheetWriter(const std::string& path, std::uint32_t rowsPerSheet = kSheetRows);
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    // Failures throw JobFailure.
    void header(const ExportColumns& columns);
    void row(std::string_view targetId, const DisplacementValues& row);
    // Everything is in the file once this returns.
    void close();

private:
    void _newSheet();
    void _check(int error, const char* what) const;

    std::string _path;
    std::string _tmpdir;
    std::uint32_t _rowsPerSheet;
    lxw_workbook* _workbook = nullptr;
    lxw_worksheet* _sheet = nullptr;
    lxw_format* _bold = nullptr;
    lxw_format* _time = nullptr;
    int _sheets = 0;
    std::uint32_t _row = 0;  // the next row of the current sheet
    const ExportColumns* _columns = nullptr;
    std::string _targetId;  // NUL-terminated for the C calls
    LocalTime _clock;
};

}  // namespace wydata
