#pragma once

#include <cstdint>

namespace bindings {

// The depth budget every writer and reader of a message starts with.
inline constexpr std::int32_t kMaxContainerDepth = 2147483647;

}  // namespace bindings
