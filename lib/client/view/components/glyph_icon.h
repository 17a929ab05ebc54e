#pragma once

// The App's small line icons, painted in one colour at any size, so they follow the
// theme's colours without picture files.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace client {

enum class Glyph {
    back,
    close,
    chevronRight,
    check,
    info,
    language,
    globe,
    envelope,
    route,
    location,
    play,
    pause,
    fullScreen,
    exitFullScreen,
    refresh,
};

[[nodiscard]] QPixmap glyphPixmap(Glyph glyph, int side, const QColor& ink, qreal devicePixelRatio = 2);
[[nodiscard]] QIcon glyphIcon(Glyph glyph, int side, const QColor& ink);

}  // namespace client
