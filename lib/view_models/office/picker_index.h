#pragma once

// The row a wheel picker reports: an integer is taken as it comes, a text is parsed as
// an integer, anything else (a fraction, a boolean, no value) or a row outside the
// `count` options is ignored.

#include <QVariant>

#include <optional>

namespace client {

[[nodiscard]] std::optional<int> pickerIndex(const QVariant& reported, int count);

}  // namespace client
