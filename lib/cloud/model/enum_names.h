#pragma once

// Name lookup shared by every enumeration of the cloud records: values travel as
// their names, read without regard to letter case but otherwise exactly.

#include "base/json.h"

#include <QString>

#include <array>
#include <cstddef>

namespace cloud {

// The first value whose name equals `text` ignoring case; JsonError("No element")
// when none does.
[[nodiscard]] std::size_t indexOfName(const QString& text, const char* const* names, std::size_t count);

template <typename E, std::size_t N>
[[nodiscard]] E enumFromName(const QString& text, const std::array<const char*, N>& names)
{
    return static_cast<E>(indexOfName(text, names.data(), N));
}

template <typename E, std::size_t N>
[[nodiscard]] QString enumName(E value, const std::array<const char*, N>& names)
{
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

}  // namespace cloud
