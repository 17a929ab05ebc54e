#pragma once

// Lenient readers of ZIV reply values. Unlike the strict entity readers, these never
// fail: a missing or ill-typed value gives none (or the caller's default).
// A value's text form is the text itself for a JSON string and compact JSON for
// anything else.

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cloud::ziv {

// An integer as itself, another number truncated toward zero, anything else through
// its text form read as a decimal integer; none for null or a text that is no integer.
// An integer past the signed 64-bit range is held at its end.
[[nodiscard]] std::optional<qint64> intValue(const client::Json& value);
// The trimmed text form; none for null or when empty.
[[nodiscard]] std::optional<QString> stringValue(const client::Json& value);
// The trimmed text form; empty for null.
[[nodiscard]] QString textValue(const client::Json& value);
// A truth value as itself; a number is true unless 0; otherwise the trimmed,
// lower-cased text form: "true"/"1" true, "false"/"0" false, anything else none.
[[nodiscard]] std::optional<bool> boolValue(const client::Json& value);
// Milliseconds since the epoch: intValue when that works, else the text form read as
// an ISO 8601 date and time (parseIsoDateTime), else 0.
[[nodiscard]] qint64 timeValue(const client::Json& value);
// A JSON object as is; anything else an empty object.
[[nodiscard]] client::Json objectValue(const client::Json& value);

// The member's value, null when absent (or when `object` is no object).
[[nodiscard]] const client::Json& member(const client::Json& object, std::string_view key);
// The first of the two members that is present and not null; null when neither is.
[[nodiscard]] const client::Json& memberOr(const client::Json& object, std::string_view key,
                                           std::string_view fallbackKey);

// ISO 8601 date and time: a signed 4-6 digit year, month and day (with or without
// "-"), then optionally "T" or a blank, hours, minutes, seconds and a fraction (with
// or without ":"), and a zone ("Z", "+hh", "+hhmm", "+hh:mm"). Without a zone the
// time is local. A fraction finer than milliseconds is cut, which rounds toward the
// past. None for anything else, also for a day or time that does not exist.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(const QString& text);

}  // namespace cloud::ziv
