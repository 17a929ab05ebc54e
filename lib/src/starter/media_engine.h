#pragma once

namespace shell {

// Prepares the process for the video engine (libmpv), which refuses to start unless
// numbers are formatted the C way. Throws std::runtime_error when that cannot be set.
void initMediaEngine();

inline constexpr const char* kMediaEngineName = "libmpv";

}  // namespace shell
