#pragma once

// The four entry points of the native data library, as the bridge takes them: from
// the opened library in the run, from a fake in tests.

#include "wydata.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace bindings {

// A missing or unusable native library, or a missing entry point in it.
class NativeLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A send entry point: (message, length, binary, length); the buffers are valid only
// during the call.
using NativeSendFunction = std::function<void(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t)>;

// The folders the library's jobs may touch: every database folder lies in
// `databases`, every export file in `documents`. Empty: none, so every job fails.
struct NativeRoots {
    std::string databases;
    std::string documents;

    bool operator==(const NativeRoots&) const = default;
};

// What the library is given before it starts: the folders its jobs may touch and
// the time-out of each request a sync sends (0: the library's own).
struct NativeSetup {
    NativeRoots roots;
    int syncTimeoutMs = 0;

    bool operator==(const NativeSetup&) const = default;
};

class NativeEntryPoints {
public:
    virtual ~NativeEntryPoints() = default;

    // Before prepareIsolate; a library without the entry point takes no roots.
    virtual void setRoots(const NativeRoots& roots) {}
    // At start and whenever the setting changes; a library without the entry point
    // keeps its own.
    virtual void setSyncTimeout(int ms) {}

    virtual void prepareIsolate(WydataPost post, std::int64_t port) = 0;
    virtual void startLogic() = 0;
    // Throws NativeLibraryError when there is no entry point of that name.
    [[nodiscard]] virtual NativeSendFunction sendFunction(const std::string& name) = 0;
};

}  // namespace bindings
