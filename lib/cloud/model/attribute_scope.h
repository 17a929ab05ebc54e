#pragma once

// The two enumerations of the attribute and time-series calls; both travel as the
// value's name.

#include <QString>

namespace cloud {

enum class AttributeScope { CLIENT_SCOPE, SERVER_SCOPE, SHARED_SCOPE };
enum class Aggregation { MIN, MAX, AVG, NONE };

[[nodiscard]] QString toShortString(AttributeScope value);
[[nodiscard]] QString toShortString(Aggregation value);
[[nodiscard]] QString toString(AttributeScope value);
[[nodiscard]] QString toString(Aggregation value);

}  // namespace cloud
