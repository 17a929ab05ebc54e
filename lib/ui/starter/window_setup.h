#pragma once

class QWidget;

namespace shell {

inline constexpr int kWindowWidth = 920;
inline constexpr int kWindowHeight = 680;
inline constexpr int kWindowMinWidth = 640;
inline constexpr int kWindowMinHeight = 320;

// The desktop window options: no native title bar, normal state, 920 × 680,
// centred, at least 640 × 320, resize edges on every side; then shown and focused.
void applyDesktopWindowOptions(QWidget* window);

}  // namespace shell
