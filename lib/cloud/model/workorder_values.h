#pragma once

// How the work-order models read their members: never failing, missing or
// ill-typed values giving none.

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cloud::workorder {

// An object with a non-null "id" reads as that "id" (ids travel as objects such as
// {"id": "…", "entityType": "USER"}); any other value as its trimmed text form; none
// for null or an empty text.
[[nodiscard]] std::optional<QString> stringValue(const client::Json& value);
[[nodiscard]] QString textValue(const client::Json& value);  // empty for none

// A number as local date and time of that many ms since the epoch; any other value's
// trimmed text form read as ISO 8601; none otherwise.
[[nodiscard]] std::optional<QDateTime> dateTimeValue(const client::Json& value);

}  // namespace cloud::workorder
