#pragma once

// Conversions of the attribute and time-series replies into key-value entries. A
// reply converts as a whole or fails as a whole.

#include "base/json.h"
#include "cloud/model/kv_entry.h"

#include <QList>

#include <memory>

namespace cloud {

using AttributeKvEntries = QList<std::shared_ptr<const AttributeKvEntry>>;
using TsKvEntries = QList<std::shared_ptr<const TsKvEntry>>;

class RestJsonConverter final {
public:
    // [{"key", "value", "lastUpdateTs"}, …] in reply order; null gives an empty list.
    [[nodiscard]] static AttributeKvEntries toAttributes(const client::Json& reply);
    // {"key": [{"ts", "value"}, …], …}, keys and points in reply order; points whose
    // value is null are skipped; null gives an empty list.
    [[nodiscard]] static TsKvEntries toTimeseries(const client::Json& reply);

private:
    // Object or array: JSON text; truth value; number; text. Anything else fails
    // with "Can't parse value: <value>" (invalidArguments).
    [[nodiscard]] static std::shared_ptr<const BasicKvEntry> _parseValue(const QString& key, const client::Json& value);
    // 5 is an integer, 5.0 a real.
    [[nodiscard]] static std::shared_ptr<const BasicKvEntry> _parseNumericValue(const QString& key,
                                                                               const client::Json& value);
};

}  // namespace cloud
