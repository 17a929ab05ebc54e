/*
 * Splits CSV bytes into records in a single pass, gathering bytes into a field, fields into a
 * record and records into the result. Malformed input throws, so a caller gets no partial list,
 * and empty input gives an empty list.
 */
#include "csv_reader.h"

#include <stdexcept>

namespace native_test {

QList<QStringList> readCsv(const QByteArray& bytes)
{
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    bool quoted = false;
    // Stays set after the closing quote until the field ends, which is how text or a second quoted
    // part behind it is noticed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"') {
                // Looks one byte ahead: in "a""b" the pair becomes one quote and the field goes
                // on, giving a"b.
                if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    field.append('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == '"') {
            if (!field.isEmpty() || wasQuoted)
                throw std::runtime_error("csv: quote inside an unquoted field");
            quoted = wasQuoted = true;
        } else if (c == ',') {
            // Decoding waits for the whole field, so a multi-byte UTF-8 character is not cut.
            record.append(QString::fromUtf8(field));
            field.clear();
            wasQuoted = false;
        } else if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                throw std::runtime_error("csv: CR without LF");
            ++i;
            record.append(QString::fromUtf8(field));
            records.append(record);
            record.clear();
            field.clear();
            wasQuoted = false;
        } else if (c == '\n') {
            throw std::runtime_error("csv: LF without CR");
        } else {
            if (wasQuoted)
                throw std::runtime_error("csv: text after a closing quote");
            field.append(c);
        }
    }
    if (quoted)
        throw std::runtime_error("csv: open quote at the end");
    if (!field.isEmpty() || !record.isEmpty())
        throw std::runtime_error("csv: last record without CRLF");
    return records;
}

}  // namespace native_test
