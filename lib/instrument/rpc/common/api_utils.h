#pragma once

// Small helpers shared by the instrument calls and by screens that read replies.
// valueText, the text form of a JSON value that replies are compared and logged by,
// lives in base/text_form.h.

#include "base/clock.h"
#include "base/json.h"
#include "base/text_form.h"

#include <QString>

#include <optional>

namespace client {

// A text whose trimmed form begins with "{" or "[" is decoded; a text that does not
// decode, any other text and any other value come back unchanged.
[[nodiscard]] Json safeParse(const Json& value);

// 2.50 -> "2.5", 3.0 -> "3", 100 -> "100"; with fractionDigits the number is first
// written with exactly that many digits after the point.
[[nodiscard]] QString numToStringWithoutTrailingZeros(double number, std::optional<int> fractionDigits = std::nullopt);
[[nodiscard]] QString numToStringWithoutTrailingZeros(qint64 number);

enum class ShortIdType { project, point, id };

// "<prefix>-<ms since the epoch in base 36><4 random base-36 characters>".
[[nodiscard]] QString generateShortId(ShortIdType type, const Clock& clock = Clock::system());

}  // namespace client
