#pragma once

// A small RFC 4180 reader for the files the export writes: CRLF records, fields
// quoted when they hold a comma, a quote or a line break, quotes doubled.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace native_test {

// Throws std::runtime_error for a malformed file.
[[nodiscard]] QList<QStringList> readCsv(const QByteArray& bytes);

}  // namespace native_test
