#pragma once

// The frame the M7 manager's batch test and initialization dialogs share: centred
// over the window, 0.95 of it, at most 480 × 720.

#include <QSizeF>

class QWidget;

namespace client::m7 {

[[nodiscard]] QSizeF dialogSize(QSizeF window);

// Opens `dialog` so over the window of `anchor`; `closeOnBackdrop`: a tap beside it closes it.
void openDialog(QWidget* anchor, QWidget* dialog, bool closeOnBackdrop);

}  // namespace client::m7
