#pragma once

// Text from outside bytes: valid UTF-8 is kept as it is, and each ill-formed
// subsequence (the maximal subpart, as Unicode recommends) becomes one U+FFFD.

#include <cstdint>
#include <span>
#include <string>

namespace bindings {

[[nodiscard]] std::string utf8Text(std::span<const std::uint8_t> bytes);

}  // namespace bindings
