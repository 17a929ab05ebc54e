#pragma once

// Reading the values of attribute replies the way the project and point records do:
// the first entry of a key wins, and a value's text form is what the records keep.

#include "base/json.h"
#include "cloud/service/rest_json_converter.h"

#include <QString>

#include <optional>

namespace client {

// The value of the first entry with that key, none when there is none.
[[nodiscard]] std::optional<cloud::KvValue> firstValue(const cloud::AttributeKvEntries& entries, const QString& key);
// Texts (JSON ones as their JSON text) as they are; numbers and truth values written out.
[[nodiscard]] QString kvText(const cloud::KvValue& value);
[[nodiscard]] std::optional<QString> firstText(const cloud::AttributeKvEntries& entries, const QString& key);
// A JSON value's text form: a text as it is, anything else as compact JSON.
[[nodiscard]] QString jsonText(const Json& value);

}  // namespace client
