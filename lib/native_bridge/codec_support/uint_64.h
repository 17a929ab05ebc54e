#pragma once

// An unsigned 64-bit value as the wire carries it.

#include <cstdint>
#include <limits>
#include <string>

namespace bindings {

struct Uint64 {
    std::uint64_t value = 0;

    // Saturates: 2^63 and above become the largest signed value, never a negative one.
    [[nodiscard]] std::int64_t toInt() const
    {
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return value > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
    }

    [[nodiscard]] std::string toString() const { return std::to_string(value); }

    bool operator==(const Uint64&) const = default;
};

}  // namespace bindings
