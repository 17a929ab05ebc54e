#pragma once

// A Gaussian blur of a whole picture, as the drawn placeholders use it for shadows.

#include <QImage>

namespace client {

// The picture blurred with a normalised Gaussian of `sigma` pixels (kernel radius
// ceil(3 sigma)), run separably; beyond the edges the picture counts as transparent,
// so a shape near an edge fades out there. An alpha mask (Format_Alpha8) is blurred
// as one channel and stays a mask; any other picture is blurred over its
// premultiplied channels and comes back as ARGB32_Premultiplied. Same size. A sigma
// of 0 or less, or a null picture, gives the picture (converted) unchanged.
[[nodiscard]] QImage gaussianBlur(const QImage& image, double sigma);

}  // namespace client
