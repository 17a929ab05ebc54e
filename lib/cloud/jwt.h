#pragma once

// Reading the claims of a JWT without checking its signature: three parts joined
// by ".", the second base64url (padding optional) holding a JSON object in UTF-8.

#include "base/json.h"

#include <QString>

#include <stdexcept>

namespace cloud {

class JwtError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws JwtError("Invalid token") or JwtError("Invalid payload").
[[nodiscard]] client::Json decodeJwtClaims(const QString& token);

// True when the claims hold a numeric "exp". Throws JwtError for undecodable claims.
[[nodiscard]] bool hasJwtExpiry(const QString& token);

// Valid when the "exp" claim (seconds since the epoch) is not before `nowMs`.
// Throws JwtError for undecodable claims and for a missing or non-numeric "exp".
[[nodiscard]] bool isJwtUnexpired(const QString& token, qint64 nowMs);

}  // namespace cloud
