#pragma once

// The key=value fields of an instrument's TXT record (deviceId, deviceModel,
// deviceName, path).

#include <QHash>
#include <QString>

#include <string>
#include <vector>

namespace client {

// The record's strings as one text, one line each (bytes that are not UTF-8 read as
// U+FFFD).
[[nodiscard]] QString txtText(const std::vector<std::string>& strings);

// One field per line: the line trimmed and cut at its first "=" (later "=" stay in
// the value); a line without "=" is a key with an empty value. A later line with the
// same key replaces an earlier one.
[[nodiscard]] QHash<QString, QString> parseTxtText(const QString& text);

}  // namespace client
