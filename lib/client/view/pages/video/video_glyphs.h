#pragma once

// The video controls' icons, painted in one colour.

#include <QIcon>

namespace client {

enum class VideoGlyph { play, pause, fullScreen, exitFullScreen, refresh };

[[nodiscard]] QIcon videoGlyphIcon(VideoGlyph glyph, int side, const QColor& ink);

}  // namespace client
