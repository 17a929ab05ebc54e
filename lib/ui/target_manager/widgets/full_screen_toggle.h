#pragma once

// The small round half-black button over a target manager's picture section that
// toggles full screen: 8 px from the section's right edge, 18 px from its top (8 in
// full screen, a desktop window has no top inset), with the painted full-screen or
// exit-full-screen glyph.

#include <QToolButton>

#include <functional>

namespace client {

class FullScreenToggle final : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kSide = 30;
    static constexpr int kInset = 8;
    static constexpr int kTop = 18;

    explicit FullScreenToggle(QWidget* section);

    // The glyph for the state and the place over the section as it is now.
    void present(bool fullScreen);
};

// Esc is the desktop's back on `screen`: `leaveFullScreen` first (true when it did
// something), else the router page holding the screen is popped. Not while a modal
// overlay is up.
void installEscapeBack(QWidget* screen, std::function<bool()> leaveFullScreen);

}  // namespace client
