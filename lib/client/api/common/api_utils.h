#pragma once

// Small helpers shared by the instrument calls and by screens that read replies.

#include "client/common/clock.h"
#include "client/common/json.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace client {

// A text whose trimmed form begins with "{" or "[" is decoded; a text that does not
// decode, any other text and any other value come back unchanged.
[[nodiscard]] Json safeParse(const Json& value);

// A value as text the way replies are compared and logged: texts as they are, whole
// numbers as digits, reals in their shortest form with at least one digit after the
// point ("200.0"), maps as {key: value, ...} and lists as [a, b].
[[nodiscard]] QString valueText(const Json& value);

// 2.50 -> "2.5", 3.0 -> "3", 100 -> "100"; with fractionDigits the number is first
// written with exactly that many digits after the point.
[[nodiscard]] QString numToStringWithoutTrailingZeros(double number, std::optional<int> fractionDigits = std::nullopt);
[[nodiscard]] QString numToStringWithoutTrailingZeros(qint64 number);

// A required number, a fraction cut toward zero; the uniform failure texts otherwise.
[[nodiscard]] qint64 readWhole(const Json& object, std::string_view key);
[[nodiscard]] int readWholeInt(const Json& object, std::string_view key);

// "Type(name: value, name: value)": the text form of the values of this module.
[[nodiscard]] QString textForm(const char* type, const QStringList& fields);

enum class ShortIdType { project, point, id };

// "<prefix>-<ms since the epoch in base 36><4 random base-36 characters>".
[[nodiscard]] QString generateShortId(ShortIdType type, const Clock& clock = Clock::system());

// Deep equality and a matching hash where maps compare by keys and values whatever
// their order, and lists item by item in order.
[[nodiscard]] bool jsonDeepEqual(const Json& a, const Json& b);
[[nodiscard]] std::size_t jsonDeepHash(const Json& value, std::size_t seed = 0);

}  // namespace client
