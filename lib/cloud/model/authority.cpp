/*
 * Converts login roles to and from their names, using one table for both directions.
 */
#include "cloud/model/authority.h"

#include "cloud/model/enum_names.h"

namespace cloud {
namespace {
// Keep the enumerator order of the header: TENANT_ADMIN has the value 1 and is entry 1. A new role
// needs an entry here and a larger array size.
constexpr std::array<const char*, 7> kNames{"SYS_ADMIN",     "TENANT_ADMIN",           "CUSTOMER_USER",
                                            "REFRESH_TOKEN", "ANONYMOUS",              "PRE_VERIFICATION_TOKEN",
                                            "MFA_CONFIGURATION_TOKEN"};
}

Authority authorityFromString(const QString& text) { return enumFromName<Authority>(text, kNames); }
QString toShortString(Authority value) { return enumName(value, kNames); }
QString toString(Authority value) { return QStringLiteral("Authority.") + toShortString(value); }

}  // namespace cloud
