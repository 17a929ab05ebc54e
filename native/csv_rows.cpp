/*
 * Formats rows as CSV lines into a string the caller owns. The constructor prepares what is the
 * same for every row, the escaped target fields and the value columns; append() then copies and
 * prints straight into the string's memory. Titles and ids go through appendText(), while times
 * and numbers are written unescaped.
 */
#include "csv_rows.h"

#include <charconv>
#include <cstring>

namespace wydata {
namespace {

// The longest a row's time and value can take, with their separators.
constexpr std::size_t kTimeRoom = 32;
constexpr std::size_t kValueRoom = 32;

}  // namespace

CsvRows::CsvRows(const ExportColumns& columns, const std::vector<std::string>& targetIds)
    : _valueIndexes(columns.valueIndexes())
{
    _targetFields.reserve(targetIds.size());
    for (const auto& id : targetIds) {
        std::string field;
        appendText(field, id);
        field.push_back(',');
        _targetFields.push_back(std::move(field));
    }
}

void CsvRows::appendText(std::string& out, std::string_view text)
{
    // The apostrophe goes inside the quotes: =A,"B" becomes "'=A,""B""".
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

std::string CsvRows::header(const ExportColumns& columns)
{
    std::string out = "\xEF\xBB\xBF";
    bool first = true;
    for (const auto& title : columns.titles()) {
        if (!first)
            out.push_back(',');
        first = false;
        appendText(out, title);
    }
    out.append("\r\n");
    return out;
}

void CsvRows::append(std::string& out, const std::vector<ReadRow>& rows)
{
    for (const ReadRow& row : rows) {
        // row.target is an index into the targetIds given to the constructor, so their order must
        // match the reader's.
        const std::string& target = _targetFields[row.target];
        // Room for the whole line at once, so the numbers go straight into place.
        const std::size_t at = out.size();
        // A 3-byte target field and two values reserve 3 + 32 + 64 + 2 = 101 bytes. The copies
        // below do not check bounds, so the time text must fit in kTimeRoom.
        out.resize(at + target.size() + kTimeRoom + kValueRoom * _valueIndexes.size() + 2);
        char* p = out.data() + at;
        std::memcpy(p, target.data(), target.size());
        p += target.size();
        const std::string_view time = _time.text(row.values.ts);
        std::memcpy(p, time.data(), time.size());
        p += time.size();
        for (const int index : _valueIndexes) {
            *p++ = ',';
            // One of the value's 32 bytes went to the comma, which leaves 31 for the digits.
            p = std::to_chars(p, p + kValueRoom - 1, row.values.values[index]).ptr;
        }
        *p++ = '\r';
        *p++ = '\n';
        // Cuts off the unused room, so the next line starts right after this one.
        out.resize(static_cast<std::size_t>(p - out.data()));
    }
}

}  // namespace wydata
