#pragma once

// Masks secrets before anything reaches the log, the console, the log viewer or a
// toast (userText). Keys are matched without case and without "_" or "-", at any
// depth, when they end with one of the secret names listed in redact.cpp: passwords,
// tokens, secrets, credentials, Wi-Fi keys, provisioning and access keys. Other keys
// ("key", "targetKey", "channelKey") stay readable. A masked value becomes "***"
// whatever its kind: all of it, also when the text around it is not valid JSON or
// was cut off. TLS settings ("tls_config") keep only the names of their members, each
// value masked.

#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace client {

inline constexpr const char* kRedactedValue = "***";

[[nodiscard]] bool isSecretKey(std::string_view key);
[[nodiscard]] Json redacted(const Json& value);

// Any text with the values of secret keys masked: JSON (whole, malformed or cut
// short, also JSON quoted inside a JSON string), "key: value" text forms and
// key=value pairs of queries and forms. A value runs to its closing quote or
// bracket, or to the end of the text when there is none.
[[nodiscard]] QString redactedText(const QString& text);

// The compact JSON text of `value` with secret values masked, written only up to
// `limit` bytes of UTF-8: `*cut` says whether it stopped there and `*fullLength` is
// the length of the whole text, counted without building it.
[[nodiscard]] QString redactedJson(const Json& value, qsizetype limit, bool* cut = nullptr,
                                   qint64* fullLength = nullptr);

// Header lines for the log, with Authorization and X-Authorization masked.
[[nodiscard]] bool isSecretHeader(const QByteArray& name);
[[nodiscard]] QList<QPair<QByteArray, QByteArray>> redactedHeaders(
    const QList<QPair<QByteArray, QByteArray>>& headers);

}  // namespace client
