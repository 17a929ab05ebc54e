#pragma once

// The monochrome glyph of each main tab, drawn in one colour (the rail draws it white
// when the tab is active and white at 70 % otherwise).

#include "ui/shell/app_tab.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace shell {

// `size` logical pixels square at `devicePixelRatio`; every drawn pixel has the colour's
// red, green and blue, its alpha at most the colour's.
[[nodiscard]] QPixmap appTabGlyph(AppTab tab, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// The glyph as an icon in `color`, for buttons.
[[nodiscard]] QIcon appTabIcon(AppTab tab, const QColor& color);

}  // namespace shell
