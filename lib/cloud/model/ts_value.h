#pragma once

// Time-stamped values as query results and the telemetry stream carry them.

#include "base/json.h"

#include <QString>

#include <optional>

namespace cloud {

struct TsValue {
    qint64 ts = 0;  // ms since the epoch
    // Texts as received; numbers and truth values in their usual text form (5, 1.5,
    // true); objects and arrays as compact JSON text; null gives none.
    std::optional<QString> value;

    // {"ts": integer, "value": any}; a missing or non-integer ts fails.
    [[nodiscard]] static TsValue fromJson(const client::Json& map);
    // [ts, value].
    [[nodiscard]] static TsValue fromJsonList(const client::Json& list);

    [[nodiscard]] client::Json toJson() const;  // {"ts", "value"}
    [[nodiscard]] QString toString() const;
};

// The text a JSON value becomes in a TsValue.
[[nodiscard]] std::optional<QString> tsValueText(const client::Json& value);

struct ComparisonTsValue {
    TsValue current;
    std::optional<TsValue> previous;

    // "current" required, "previous" absent or null gives none.
    [[nodiscard]] static ComparisonTsValue fromJson(const client::Json& map);

    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
