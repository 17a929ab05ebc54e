#pragma once

// Masks secrets before a request or reply reaches the log, the console or the log
// viewer. Keys are matched without case and without "_" or "-", at any depth, when
// they equal or end with one of: password, passwd, pwd, secret, token, credential(s),
// psk, key. Masked values become "***" whatever their kind.

#include "client/common/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace client {

inline constexpr const char* kRedactedValue = "***";

[[nodiscard]] bool isSecretKey(std::string_view key);
[[nodiscard]] Json redacted(const Json& value);

// A body as text for the log: JSON is redacted and written compactly; other text has
// "key": "value" and key=value pairs with secret keys masked.
[[nodiscard]] QString redactedBody(const QByteArray& body);

// Header lines for the log, with Authorization and X-Authorization masked.
[[nodiscard]] bool isSecretHeader(const QByteArray& name);
[[nodiscard]] QList<QPair<QByteArray, QByteArray>> redactedHeaders(
    const QList<QPair<QByteArray, QByteArray>>& headers);

}  // namespace client
