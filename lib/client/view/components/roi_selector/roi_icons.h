#pragma once

// The control bar's line icons, painted in one colour at any size.

#include <QColor>
#include <QIcon>

namespace client {

enum class RoiIcon { singleView, tiledView, eye, eyeOff, clock, save, request, arrowUp, arrowDown, exitFullScreen };

[[nodiscard]] QIcon roiIcon(RoiIcon icon, int side, const QColor& ink);

}  // namespace client
