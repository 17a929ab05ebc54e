#pragma once

#include <functional>

namespace shell {

inline constexpr const char* kMediaEngineName = "libmpv";

// Prepares the process for the video engine (libmpv), which refuses to start unless
// numbers are formatted the C way. Throws TracedError when that cannot be set.
void initMediaEngine();

// Runs `init`; when it throws, prints the engine's name, " 初始化失败: ", the error, a
// line break and the stack to the console, and returns: the start goes on without it.
void startMediaEngine(const std::function<void()>& init = initMediaEngine);

}  // namespace shell
