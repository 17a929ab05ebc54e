#pragma once

// Reading rules shared by the instrument's records: absent and null read alike, any
// JSON number serves a whole-number field (json::readWhole and readWholeOr: truncated
// toward zero, held inside the 64-bit range), and a failure names the record it
// happened in, then the member and the cause. Text forms for log lines come from
// base/text_form.h.

#include "base/json.h"
#include "base/text_form.h"

#include <QString>

#include <string>
#include <string_view>

namespace client {

// A read failure that already names its record; enclosing records pass it on as is.
class RecordReadError : public JsonError {
public:
    using JsonError::JsonError;
};

namespace record {

// Runs `body`, turning a plain JsonError into a RecordReadError naming `recordName`.
template <typename Body>
auto read(std::string_view recordName, Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const RecordReadError&) {
        throw;
    } catch (const JsonError& e) {
        throw RecordReadError(std::string(recordName) + ": " + e.what());
    }
}

// Any JSON number as a real; the key must hold one.
[[nodiscard]] double real(const Json& object, std::string_view key);

// The value as text the way the instrument's ids and names are taken from loose JSON:
// a string as is, a number in decimal, true/false, anything else as compact JSON.
[[nodiscard]] QString textForm(const Json& value);

}  // namespace record
}  // namespace client
