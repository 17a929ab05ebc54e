#pragma once

// The main window comes back where the user left it: its last frame, screen and
// maximised state, kept in the preference file ("window/geometry") whenever the
// window closes or hides and when the application quits. A first run, or a kept
// value Qt cannot read, leaves the window as it is.

class QWidget;

namespace client {
class PreferenceStore;
}

namespace shell {

inline constexpr const char* kWindowGeometryKey = "window/geometry";

// Restores `window` now and keeps recording it; the store must outlive the window.
void keepWindowGeometry(QWidget* window, client::PreferenceStore& preferences);

}  // namespace shell
