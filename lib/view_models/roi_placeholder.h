#pragma once

// The picture an ROI canvas shows until the instrument's first picture arrives: a
// blue-grey card with "正在加载图像" and three dots on a gridded gradient, 640 × 480.

#include <QImage>
#include <QtGlobal>

#include <stdexcept>

namespace client {

class PlaceholderError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The dots' radii freeze the pulse at `nowMs` (ms since the epoch). Needs a Qt GUI
// application for the font. Throws PlaceholderError when it cannot be drawn.
[[nodiscard]] QImage drawRoiPlaceholder(qint64 nowMs);

// The radius of dot `index` (0 … 2) at `nowMs`: 4 + 2 sin((1.5 index + nowMs / 300) mod π).
[[nodiscard]] double placeholderDotRadius(int index, qint64 nowMs);

}  // namespace client
