/*
 * Writes an export as CSV to an open descriptor through a memory buffer. header() comes first,
 * since it also sets the value columns that row() prints; row() then appends lines and flushes
 * once the buffer is full, and close() writes the rest. The time text and the current target's
 * field are reused between rows.
 */
#include "csv_sheet_writer.h"

#include "job_failure.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace wydata {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

void appendNumber(std::string& out, double value)
{
    char text[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // which fits in 32 characters.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

CsvSheetWriter::CsvSheetWriter(int fd, std::string path) : _fd(fd), _path(std::move(path))
{
    // The extra 4096 bytes take the row that crosses the flush limit, so a row up to that size
    // does not make the buffer grow.
    _buffer.reserve(kFlushBytes + 4096);
}

void CsvSheetWriter::appendText(std::string& out, std::string_view text)
{
    const bool formula = !text.empty() && std::strchr("=+-@", text.front()) != nullptr;
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        out.push_back('"');
    if (formula)
        out.push_back('\'');
    for (const char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    if (quoted)
        out.push_back('"');
}

void CsvSheetWriter::header(const ExportColumns& columns)
{
    _buffer.append("\xEF\xBB\xBF");
    bool first = true;
    for (const auto& title : columns.titles()) {
        if (!first)
            _buffer.push_back(',');
        first = false;
        appendText(_buffer, title);
    }
    _buffer.append("\r\n");
    _valueIndexes = columns.valueIndexes();
}

void CsvSheetWriter::row(std::string_view targetId, const DisplacementValues& row)
{
    // Rows of one target in succession share the escaped field. The second test makes the first
    // row build it even when its id is empty.
    if (targetId != _targetId || _targetField.empty()) {
        _targetId.assign(targetId);
        _targetField.clear();
        appendText(_targetField, targetId);
        _targetField.push_back(',');
    }
    _buffer.append(_targetField);
    _buffer.append(_time.text(row.ts));
    for (const int index : _valueIndexes) {
        _buffer.push_back(',');
        appendNumber(_buffer, row.values[index]);
    }
    _buffer.append("\r\n");
    if (_buffer.size() >= kFlushBytes)
        _flush();
}

void CsvSheetWriter::_flush()
{
    const char* data = _buffer.data();
    std::size_t left = _buffer.size();
    while (left > 0) {
        // write() may take part of the data, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t written = ::write(_fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw JobFailure("cannot write " + _path + ": " + std::strerror(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The disk starts on each chunk at once, so the flush before the rename finds
    // little left to write.
    (void)::sync_file_range(_fd, _written, static_cast<off64_t>(_buffer.size()), SYNC_FILE_RANGE_WRITE);
    // _written is the file offset of the next chunk, so it moves on after the range above has been
    // started.
    _written += static_cast<std::int64_t>(_buffer.size());
    _buffer.clear();
}

void CsvSheetWriter::close()
{
    // Rows below the flush limit reach the file here. The descriptor is left open.
    _flush();
}

}  // namespace wydata
