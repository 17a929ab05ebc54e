#pragma once

// The one rule every ZIV reply passes: a refusal becomes a ThingsboardError, and
// anything else yields the reply's "data".

#include "base/json.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/error/to_thingsboard_error.h"

#include <exception>

namespace cloud {

inline constexpr char kZivRequestFailed[] = "Ziv request failed";

// The unwrapped reply (null for none). A non-empty text is decoded as JSON first (a
// text that is no JSON fails with the decoding error); a value that is no object
// comes back unchanged. An object is a refusal when its "status" reads as an
// integer other than 0, or when it has no usable "status" and a non-null "code":
// it throws a ThingsboardError (code general) with "msg", else "message", else
// kZivRequestFailed as the message, the status, and the raw "code" as the error.
// Otherwise the result is "data" when present (even null), else the whole object.
[[nodiscard]] client::Json unwrapZivReply(const client::Json& body);

// `reader(object)` of an unwrapped reply that must be a JSON object; any other
// reply, and a failure of the reader, fail as a ThingsboardError.
template <typename Reader>
[[nodiscard]] auto readZivObject(const client::Json& result, Reader reader) -> decltype(reader(result))
{
    try {
        return reader(client::json::expectObject(result, "ZIV reply"));
    } catch (...) {
        throw toThingsboardError(std::current_exception());
    }
}

}  // namespace cloud
