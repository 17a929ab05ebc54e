#pragma once

// The two answers the application gives the desktop framework.
struct AppDelegate {
    [[nodiscard]] static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    [[nodiscard]] static constexpr bool applicationSupportsSecureRestorableState() { return true; }
};
