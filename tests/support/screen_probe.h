#pragma once

// What shows over a screen test's window: the toast's text and the content of the
// topmost open overlay (pop-up, sheet or page that slides up).

#include <QString>
#include <QWidget>

namespace client {
class PopupWrap;
}

namespace support {

// "" while no toast shows.
[[nodiscard]] QString toastText(const QWidget& window);
// Null while no overlay is open and shown.
[[nodiscard]] QWidget* overlayContent(const QWidget& window);
// The overlay's content when it is a pop-up, else null.
[[nodiscard]] client::PopupWrap* shownPopup(const QWidget& window);

}  // namespace support
