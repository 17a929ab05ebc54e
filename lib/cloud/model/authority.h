#pragma once

// The role a platform login carries.

#include <QString>

namespace cloud {

enum class Authority {
    SYS_ADMIN,
    TENANT_ADMIN,
    CUSTOMER_USER,
    REFRESH_TOKEN,
    ANONYMOUS,
    PRE_VERIFICATION_TOKEN,
    MFA_CONFIGURATION_TOKEN,
};

// Case-insensitive; JsonError("No element") for a text that names no value.
[[nodiscard]] Authority authorityFromString(const QString& text);
[[nodiscard]] QString toShortString(Authority value);
[[nodiscard]] QString toString(Authority value);  // "Authority.SYS_ADMIN"

}  // namespace cloud
