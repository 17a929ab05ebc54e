/*
 * Gives the attribute scope and aggregation values their names from fixed tables, plus a longer
 * form prefixed with the enum's name.
 */
#include "cloud/model/attribute_scope.h"

#include "cloud/model/enum_names.h"

namespace cloud {

namespace {
// Keep the entries in enumerator order: SERVER_SCOPE has the value 1 and is entry 1.
constexpr std::array<const char*, 3> kScopeNames{"CLIENT_SCOPE", "SERVER_SCOPE", "SHARED_SCOPE"};
constexpr std::array<const char*, 4> kAggregationNames{"MIN", "MAX", "AVG", "NONE"};
}  // namespace

QString toShortString(AttributeScope value) { return enumName(value, kScopeNames); }
QString toShortString(Aggregation value) { return enumName(value, kAggregationNames); }
QString toString(AttributeScope value) { return QStringLiteral("AttributeScope.") + toShortString(value); }
QString toString(Aggregation value) { return QStringLiteral("Aggregation.") + toShortString(value); }

}  // namespace cloud
