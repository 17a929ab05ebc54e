#pragma once

// Unsigned JWTs for tests: base64url parts without padding and a dummy signature.

#include "base/json.h"

#include <QString>

namespace support {

[[nodiscard]] QString makeJwt(const client::Json& claims);

// A token whose "exp" is `expSeconds`, with the extra claims merged in.
[[nodiscard]] QString jwtExpiringAt(qint64 expSeconds, client::Json extraClaims = client::Json::object());

// Tokens relative to a clock reading: valid for an hour, or expired a minute ago.
// `name` lands in the "jti" claim, so tests can tell tokens apart.
[[nodiscard]] QString validJwt(qint64 nowMs, const QString& name);
[[nodiscard]] QString expiredJwt(qint64 nowMs, const QString& name);

}  // namespace support
