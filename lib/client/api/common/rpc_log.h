#pragma once

// How requests and replies of the instrument appear in the debug log. Every text
// passes the redaction step; "password" members of a request are left out entirely.
// A request reads {method: getSysTime, params: {}}; other values as JSON text.

#include "client/common/json.h"

#include <QString>

namespace client {

[[nodiscard]] QString requestLogText(const Json& request);
// Any value the calls log (a reply body, a target's form): redacted JSON text.
[[nodiscard]] QString valueLogText(const Json& value);

}  // namespace client
