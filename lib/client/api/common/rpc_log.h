#pragma once

// How requests and replies of the instrument appear in the debug log. Every text
// passes the redaction step; "password" members of a request are left out entirely.
// A request reads {method: getSysTime, params: {}}; other values as JSON text.

#include "client/api/common/http_reply.h"
#include "client/common/json.h"

#include <QString>

namespace client {

[[nodiscard]] QString requestLogText(const Json& request);
// Any value the calls log (a reply body, a target's form): redacted JSON text.
[[nodiscard]] QString valueLogText(const Json& value);

// The two debug lines of a request the instrument answered with a refusal.
void logRefusedRequest(const Json& request, const HttpReply& reply);

}  // namespace client
