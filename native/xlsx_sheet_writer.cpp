#include "xlsx_sheet_writer.h"

#include "job_failure.h"

#include <xlsxwriter.h>

#include <filesystem>

namespace wydata {

XlsxSheetWriter::XlsxSheetWriter(const std::string& path, std::uint32_t rowsPerSheet)
    : _path(path), _rowsPerSheet(rowsPerSheet < 2 ? 2 : rowsPerSheet)
{
    // Its row data waits in temporary files until the workbook closes: beside the
    // export, on the disk that has room for it, rather than in the system's folder.
    _tmpdir = std::filesystem::path(_path).parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = _tmpdir.data();
    _workbook = workbook_new_opt(_path.c_str(), &options);
    if (!_workbook)
        throw JobFailure("cannot create " + _path);
    _bold = workbook_add_format(_workbook);
    format_set_bold(_bold);
    _time = workbook_add_format(_workbook);
    format_set_num_format(_time, "yyyy-mm-dd hh:mm:ss.000");
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    // Dropped before close: nothing more is written, the part file goes with its owner.
    if (_workbook)
        lxw_workbook_free(_workbook);
}

void XlsxSheetWriter::_check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw JobFailure(std::string("cannot write ") + what + " to " + _path + ": " +
                         lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxSheetWriter::_newSheet()
{
    ++_sheets;
    const std::string name = _sheets == 1 ? std::string("Data") : "Data " + std::to_string(_sheets);
    _sheet = workbook_add_worksheet(_workbook, name.c_str());
    if (!_sheet)
        throw JobFailure("cannot add the sheet " + name + " to " + _path);
    // Wide enough for a whole time; constant-memory mode needs it before any row.
    _check(worksheet_set_column(_sheet, 1, 1, 23, nullptr), "a column width");
    const auto& titles = _columns->titles();
    for (std::size_t c = 0; c < titles.size(); ++c)
        _check(worksheet_write_string(_sheet, 0, static_cast<lxw_col_t>(c), titles[c].c_str(), _bold), "the header");
    _row = 1;
}

void XlsxSheetWriter::header(const ExportColumns& columns)
{
    _columns = &columns;
    _newSheet();
}

void XlsxSheetWriter::row(std::string_view targetId, const DisplacementValues& row)
{
    if (_row >= _rowsPerSheet)
        _newSheet();
    if (targetId != _targetId)
        _targetId.assign(targetId);
    _check(worksheet_write_string(_sheet, _row, 0, _targetId.c_str(), nullptr), "a target id");
    _check(worksheet_write_number(_sheet, _row, 1, _clock.serialDays(row.ts), _time), "a time");
    lxw_col_t column = 2;
    for (const int index : _columns->valueIndexes())
        _check(worksheet_write_number(_sheet, _row, column++, row.values[index], nullptr), "a value");
    ++_row;
}

void XlsxSheetWriter::close()
{
    lxw_workbook* workbook = _workbook;
    _workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw JobFailure("cannot write " + _path + ": " + lxw_strerror(error));
}

}  // namespace wydata
