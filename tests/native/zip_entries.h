#pragma once

// Reads the members of a zip file, enough to look inside an XLSX file without a zip
// library: stored and deflated members, no zip64.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace native_test {

// Every member by name; throws std::runtime_error for a file it cannot read.
[[nodiscard]] QMap<QString, QByteArray> zipEntries(const QString& path);

}  // namespace native_test
